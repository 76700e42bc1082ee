// Random bytes through the picture file reader.
#include <cstddef>
#include <cstdint>

#include "fuzzfail.h"
#include "reliability/picturefile_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_fail(picture_file_check::check(data, size));
    return 0;
}
