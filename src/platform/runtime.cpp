// Run time: the command line, the heap block and the program end.
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core.h"
#include "platform/i_backend.h"

namespace {

constexpr int HEAPOVERFLOW = 203;

std::vector<std::string> ARGS;
bool FAILNEXT = false;

}  // namespace

void RTARGS(int argc, char** argv) {
    ARGS.assign(argv, argv + argc);
}

// PARAMSTR(0) is the program's own name, as the command line gives it.
std::string PARAMSTR(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= ARGS.size()) {
        return {};
    }
    return ARGS[static_cast<std::size_t>(n)];
}

void* GETMEM(std::size_t size, std::string_view what) {
    void* p = nullptr;
    if (!FAILNEXT) {
        p = std::malloc(size > 0 ? size : 1);
    }
    FAILNEXT = false;
    if (p == nullptr) {
        std::fprintf(stderr, "cubic3d: out of memory (%zu bytes for %.*s)\n", size,
                     static_cast<int>(what.size()), what.data());
        HALT(HEAPOVERFLOW);
    }
    return p;
}

void FREEMEM(void* p) {
    std::free(p);
}
void RTFAILNEXTALLOC() {
    FAILNEXT = true;
}
void RTRESET() {
    FAILNEXT = false;
    ARGS.clear();
}

void HALT(int code) {
    std::fflush(stdout);
    I_HALT(code);
}
