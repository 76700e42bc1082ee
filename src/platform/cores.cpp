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
#include <emscripten/threading.h>
#endif

#include <cstdint>
#include <limits>
#include <thread>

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

void yield_core() {
#if defined(__EMSCRIPTEN_PTHREADS__)
    // A browser's thread cannot give way (Emscripten's sched_yield returns at
    // once, and a thread that waits for another one would keep its core from
    // it for a whole time slice), but a worker may wait on shared memory: a
    // wait of 20 microseconds, on a word that nobody wakes, gives the core
    // away. The page's main thread may not wait and goes on at once.
    if (!emscripten_is_main_browser_thread()) {
        static std::uint32_t never = 0;
        emscripten_futex_wait(&never, 0, 0.02);
    }
#else
    std::this_thread::yield();
#endif
}

void sleep_on(const void* word, std::uint32_t seen, int max_us) {
#if defined(__EMSCRIPTEN_PTHREADS__)
    if (!emscripten_is_main_browser_thread()) {
        emscripten_futex_wait(const_cast<void*>(word), seen, max_us / 1000.0);
    }
#else
    (void)word;
    (void)seen;
    (void)max_us;
#endif
}

void wake_on(const void* word) {
#if defined(__EMSCRIPTEN_PTHREADS__)
    emscripten_futex_wake(const_cast<void*>(word), std::numeric_limits<int>::max());
#else
    (void)word;
#endif
}
