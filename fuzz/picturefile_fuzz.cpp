// Random bytes through the picture file reader, on a thread with a small
// stack: what the reader lets through to the TOML parser must never nest so
// deep that the parser's recursion needs more (the program's own stack is
// 8 MiB, and a file may be 4 MiB).
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzfail.h"
#include "reliability/picturefile_check.h"

namespace {

constexpr std::size_t kStackBytes = 256 << 10;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::string fault;
};

void* check_input(void* arg) {
    auto* in = static_cast<Input*>(arg);
    in->fault = picture_file_check::check(in->data, in->size);
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size, {}};
    pthread_attr_t attr;
    pthread_t thread{};
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kStackBytes) != 0 ||
        pthread_create(&thread, &attr, check_input, &in) != 0) {
        fuzz_fail("cannot start the thread of the check");
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    fuzz_fail(in.fault);
    return 0;
}
