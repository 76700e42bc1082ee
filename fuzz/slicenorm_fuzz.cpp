// Random slice patterns through their normal form.
#include <cstddef>
#include <cstdint>

#include "fuzzfail.h"
#include "reliability/slicenorm_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_fail(slice_norm_check::check(data, size));
    return 0;
}
