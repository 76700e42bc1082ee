// The worker pool.
//
// A slice takes some ten microseconds on all cores, less than it takes to
// wake a sleeping thread, so a worker that has run out of jobs keeps looking
// for the next ones for a while (SPINFOR, then YIELDFOR giving way to other
// threads between looks) before it goes to sleep; the sweep hands out the
// next slice within a few microseconds. Short, and yielding, because on a
// busy machine a spinning worker takes the processor from the threads that
// the slice waits for.
//
// Each worker keeps to a core of its own: the drawing is over in a few
// milliseconds, less than the system takes to spread threads that it has
// woken onto the same core, and two threads on one core halve the speed of
// the whole sweep. Worker k has the (k + 1)th core the process may use, the
// first is left to the calling thread, and a worker whose core the calling
// thread is on when a call starts takes that first core for the call. The
// calling thread moves the workers before it wakes them: one woken on the
// core that the caller is running on would wait there until the caller gave
// way, and the caller draws too, so that could be the whole call.
//
// The jobs are handed out through one 64-bit ticket: the call's number, how
// many jobs there are, and the next one to take. A worker takes jobs by
// moving the ticket on, so a worker that comes late finds them all taken
// and takes nothing, and a job is never run twice. The caller counts the
// jobs done and never waits for workers that took none: as soon as the
// last job is done, the call returns and the next one can start.
#include "render/fast_pool.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using CLOCKTYP = std::chrono::steady_clock;
constexpr auto SPINFOR = std::chrono::microseconds(50);    // spinning on the spot
constexpr auto YIELDFOR = std::chrono::microseconds(200);  // then giving way between looks
constexpr int POOLMAX = 1024;                              // threads at most

// The ticket: bits 32 ... 63 the call's number (wrapping), 16 ... 31 how many
// jobs it has, 0 ... 15 the next one to take.
constexpr int JOBSMAX = 0xFFFF;
constexpr std::uint64_t TICKETOF(std::uint32_t JOBNO, int N, int NEXT) {
    return std::uint64_t{JOBNO} << 32 | static_cast<std::uint64_t>(N) << 16 |
           static_cast<std::uint64_t>(NEXT);
}
constexpr std::uint32_t JOBNOOF(std::uint64_t T) {
    return static_cast<std::uint32_t>(T >> 32);
}
constexpr int NOF(std::uint64_t T) {
    return static_cast<int>(T >> 16 & 0xFFFF);
}
constexpr int NEXTOF(std::uint64_t T) {
    return static_cast<int>(T & 0xFFFF);
}
// Jobs taken at a time: every take passes the ticket's cache line from core
// to core, and small jobs would queue for it.
constexpr int CHUNKOF(int N) {
    return std::max(1, N / 64);
}

// Look for DONE() until it comes true or SPINFOR and YIELDFOR have passed;
// whether it came true.
template <class DONEFN>
bool SPIN(DONEFN&& DONE) {
    const CLOCKTYP::time_point start = CLOCKTYP::now();
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (DONE()) {
                return true;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        const CLOCKTYP::duration spent = CLOCKTYP::now() - start;
        if (spent >= SPINFOR + YIELDFOR) {
            return DONE();
        }
        if (spent >= SPINFOR) {
            std::this_thread::yield();
        }
    }
}

// The cores the process may use, in order; empty where it cannot tell or
// choose them.
std::vector<int> ALLOWEDCORES() {
    std::vector<int> cores;
#if defined(__linux__)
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

// The core the calling thread is on, or -1.
int THISCORE() {
#if defined(__linux__)
    return sched_getcpu();
#else
    return -1;
#endif
}

// Keep thread T to core C; whether it worked.
bool KEEPTO(std::thread& T, int C) {
#if defined(__linux__)
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(C, &one);
    return pthread_setaffinity_np(T.native_handle(), sizeof one, &one) == 0;
#else
    (void)T;
    (void)C;
    return false;
#endif
}

class POOLTYP {
  public:
    POOLTYP() = default;
    POOLTYP(const POOLTYP&) = delete;
    POOLTYP& operator=(const POOLTYP&) = delete;

    ~POOLTYP() {
        {
            std::lock_guard<std::mutex> lock(M);
            STOP = true;
        }
        WAKE.notify_all();
        for (std::thread& t : WORKERS) {
            t.join();
        }
    }

    void RUN(int THREADS, int N, const std::function<void(int, int)>& FN) {
        // One caller at a time: the pool has one job slot.
        std::lock_guard<std::mutex> one(CALLER);
        const int HELPERS = std::min({THREADS, N, POOLMAX}) - 1;
        while (static_cast<int>(WORKERS.size()) < HELPERS) {
            const int index = static_cast<int>(WORKERS.size());
            const std::uint32_t seen = JOBNOOF(TICKET.load(std::memory_order_relaxed));
            WORKERS.emplace_back([this, index, seen] { WORKER(index, seen); });
            KEPT.push_back(-1);
        }
        MOVEALL();
        // The job's data, for the workers that take one of its jobs (which
        // makes them see it): nothing here changes until its last job is
        // done, and after that no worker takes one of its jobs any more.
        ++JOBNO;
        JOB = &FN;
        DONE.store(0, std::memory_order_relaxed);
        WANTED.store(HELPERS, std::memory_order_relaxed);
        {
            // Under the lock, so that a worker about to sleep sees it.
            std::lock_guard<std::mutex> lock(M);
            TICKET.store(TICKETOF(static_cast<std::uint32_t>(JOBNO), N, 0),
                         std::memory_order_release);
        }
        WAKE.notify_all();
        while (TAKE(static_cast<std::uint32_t>(JOBNO), 0)) {
        }
        const auto done = [&] { return DONE.load(std::memory_order_acquire) == N; };
        while (!SPIN(done)) {
            std::this_thread::yield();
        }
    }

  private:
    // Take the next jobs of call number NO, if there are any left, and run
    // them as thread W; false when there were none.
    bool TAKE(std::uint32_t NO, int W) {
        std::uint64_t t = TICKET.load(std::memory_order_acquire);
        int first = 0, end = 0;
        for (;;) {
            if (JOBNOOF(t) != NO || NEXTOF(t) >= NOF(t)) {
                return false;
            }
            first = NEXTOF(t);
            end = std::min(first + CHUNKOF(NOF(t)), NOF(t));
            if (TICKET.compare_exchange_weak(t, TICKETOF(NO, NOF(t), end),
                                             std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                break;
            }
        }
        // Having taken jobs of its own, this thread may read the call's data.
        const std::function<void(int, int)>& FN = *JOB;
        for (int i = first; i < end; ++i) {
            FN(i, W);
        }
        DONE.fetch_add(end - first, std::memory_order_release);
        return true;
    }

    // Keep the workers to their cores for this call, as told at the top (all
    // of them: those sitting the call out wake too).
    void MOVEALL() {
        const std::size_t n = CORES.size();
        if (n < 2) {
            return;
        }
        const int CALLERCORE = THISCORE();
        for (int index = 0; index < static_cast<int>(WORKERS.size()); ++index) {
            int want = CORES[static_cast<std::size_t>(index + 1) % n];
            if (want == CALLERCORE) {
                want = CORES[0];
            }
            int& kept = KEPT[static_cast<std::size_t>(index)];
            if (want != kept && KEEPTO(WORKERS[static_cast<std::size_t>(index)], want)) {
                kept = want;
            }
        }
    }

    // A worker starts out having seen job number SEEN.
    void WORKER(int index, std::uint32_t seen) {
        for (;;) {
            const auto moved = [&] {
                return JOBNOOF(TICKET.load(std::memory_order_acquire)) != seen;
            };
            if (!SPIN(moved)) {
                std::unique_lock<std::mutex> lock(M);
                WAKE.wait(lock, [&] { return STOP || moved(); });
                if (STOP) {
                    return;
                }
            }
            seen = JOBNOOF(TICKET.load(std::memory_order_acquire));
            // Workers beyond the count asked for sit this one out.
            if (index < WANTED.load(std::memory_order_relaxed)) {
                while (TAKE(seen, index + 1)) {
                }
            }
        }
    }

    std::mutex CALLER;
    std::mutex M;  // with WAKE: sleeping workers, STOP
    std::condition_variable WAKE;
    std::vector<std::thread> WORKERS;
    std::vector<int> KEPT;  // the core each worker is kept to (-1: none yet)
    bool STOP = false;
    std::uint64_t JOBNO = 0;  // the current call's number
    const std::function<void(int, int)>* JOB = nullptr;
    std::atomic<int> WANTED{0};  // workers taking part
    const std::vector<int> CORES = ALLOWEDCORES();
    std::atomic<std::uint64_t> TICKET{0};
    alignas(64) std::atomic<int> DONE{0};  // jobs of the call done, on a line of its own
};

POOLTYP& POOL() {
    static POOLTYP pool;
    return pool;
}

}  // namespace

void POOLRUN(int THREADS, int N, const std::function<void(int, int)>& JOB) {
    if (THREADS <= 1 || N <= 1 || N > JOBSMAX) {
        for (int i = 0; i < N; ++i) {
            JOB(i, 0);
        }
        return;
    }
    POOL().RUN(THREADS, N, JOB);
}

int POOLTHREADS(int THREADS) {
    if (THREADS > 0) {
        return THREADS;
    }
    // The cores this process may run on (fewer than the machine has under
    // taskset or in a container limited to some of them).
    const std::vector<int> allowed = ALLOWEDCORES();
    if (!allowed.empty()) {
        return static_cast<int>(allowed.size());
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}
