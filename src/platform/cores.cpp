// The process's cores from its affinity mask, on Linux; elsewhere the
// system cannot tell, and nothing is kept to a core. A build without threads
// (a browser page without shared memory) has just the one it runs on, so
// every drawing stays on the calling thread. The page's build with threads
// has as many as the page loaded workers for (Module.c3Threads, which
// index.html sets): a thread can start only on a worker loaded already.
#include "platform/cores.h"

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten.h>
#endif

std::vector<int> usable_cores() {
    std::vector<int> cores;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    cores.push_back(0);
#elif defined(__EMSCRIPTEN_PTHREADS__)
    // clang-format off
    const int n = EM_ASM_INT({ return Module.c3Threads | 0; });
    // clang-format on
    for (int c = 0; c < n || c == 0; ++c) {
        cores.push_back(c);
    }
#elif defined(__linux__)
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &all)) {
                cores.push_back(c);
            }
        }
    }
#endif
    return cores;
}

bool keep_to_cores(const std::vector<int>& cores) {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cores) {
        if (c < 0 || c >= CPU_SETSIZE) {
            return false;
        }
        CPU_SET(c, &set);
    }
    return !cores.empty() && sched_setaffinity(0, sizeof set, &set) == 0;
#else
    (void)cores;
    return false;
#endif
}
