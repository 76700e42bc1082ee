// Random command lines through the render tool's argument parser.
#include <cstddef>
#include <cstdint>

#include "fuzzfail.h"
#include "reliability/renderargs_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_fail(render_args_check::check(data, size));
    return 0;
}
