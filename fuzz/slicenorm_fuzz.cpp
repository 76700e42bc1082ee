// Random slice patterns through their normal form.
#include <cstddef>
#include <cstdint>

#include "fuzzfail.h"
#include "reliability/slicenorm_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZFAIL(SLICENORMCHECK::CHECK(data, size));
    return 0;
}
