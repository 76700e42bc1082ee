// Random keys with random virtual delays through the whole picture cycle.
#include <cstddef>
#include <cstdint>

#include "fuzzfail.h"
#include "reliability/keystream_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_fail(keystream::check(data, size));
    return 0;
}
