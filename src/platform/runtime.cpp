// Run time: the command line, the heap block and the program end.
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core.h"
#include "platform/i_backend.h"

namespace {

constexpr int kHeapOverflow = 203;

std::vector<std::string> args;
bool fail_next = false;

}  // namespace

void runtime_args(int argc, char** argv) {
    // Copies every argument, argv[0] included, and replaces any earlier list.
    args.assign(argv, argv + argc);
}

// param_str(0) is the program's own name, as the command line gives it.
std::string param_str(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= args.size()) {
        return {};
    }
    return args[static_cast<std::size_t>(n)];
}

void* get_mem(std::size_t size, std::string_view what) {
    void* p = nullptr;
    if (!fail_next) {
        // malloc(0) may return null, which would pass for exhaustion below, so an empty request
        // takes one byte.
        p = std::malloc(size > 0 ? size : 1);
    }
    // Cleared before halt can throw, so a forced failure hits one call only.
    fail_next = false;
    if (p == nullptr) {
        // The precision bounds the print, as a string_view need not end in a null.
        std::fprintf(stderr, "cubic3d: out of memory (%zu bytes for %.*s)\n", size,
                     static_cast<int>(what.size()), what.data());
        halt(kHeapOverflow);
    }
    return p;
}

void free_mem(void* p) {
    std::free(p);
}
void runtime_fail_next_alloc() {
    fail_next = true;
}
void runtime_reset() {
    fail_next = false;
    args.clear();
}

void halt(int code) {
    std::fflush(stdout);
    backend_halt();
    throw ProgramEnd{code};
}

int program_run(const std::function<int()>& fn) {
    try {
        return fn();
    } catch (const ProgramEnd& end) {
        // Unwinding has run destructors by now; this flushes every open output stream, where halt
        // flushed stdout alone.
        std::fflush(nullptr);
        return end.code;
    }
}
