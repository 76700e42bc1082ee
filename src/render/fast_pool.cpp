// The worker pool. A slice takes some ten microseconds on all cores, less
// than it takes to wake a sleeping thread, so a worker that has finished a
// job keeps looking for the next one for a while (SPINFOR, then YIELDFOR
// giving way to other threads between looks) before it goes to sleep; the
// sweep hands out the next slice within a few microseconds. Short, and
// yielding, because on a busy machine a spinning worker takes the processor
// from the threads that the slice waits for. The caller takes part in every
// job and waits for the others the same way.
#include "render/fast_pool.h"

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
constexpr auto SPINFOR = std::chrono::microseconds(20);    // spinning on the spot
constexpr auto YIELDFOR = std::chrono::microseconds(200);  // then giving way between looks
constexpr int POOLMAX = 1024;                              // threads at most
constexpr int WANTEDBITS = 16;
constexpr std::uint64_t WANTEDMASK = (std::uint64_t{1} << WANTEDBITS) - 1;

// Look for DONE() until it comes true or SPINFOR and YIELDFOR have passed;
// whether it came true. After the first SPINFOR each look gives way to
// other threads first: on a busy machine the thread that everybody waits for
// may be one of those.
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

    void RUN(int THREADS, int N, const std::function<void(int)>& FN,
             const std::function<void(int)>& FOLLOW) {
        // One caller at a time: the pool has one job slot.
        std::lock_guard<std::mutex> one(CALLER);
        const int HELPERS = std::min({THREADS, N, POOLMAX}) - 1;
        const std::uint64_t LAST = GENERATION.load(std::memory_order_relaxed);
        while (static_cast<int>(WORKERS.size()) < HELPERS) {
            const int index = static_cast<int>(WORKERS.size());
            WORKERS.emplace_back([this, index, LAST] { WORKER(index, LAST); });
        }
        if (DONEAT.size() < static_cast<std::size_t>(N)) {
            DONEAT = std::vector<std::atomic<std::uint64_t>>(static_cast<std::size_t>(N));
        }
        JOB = &FN;
        JOBN = N;
        NEXT.store(0, std::memory_order_relaxed);
        BUSY.store(HELPERS, std::memory_order_relaxed);
        {
            // Under the lock, so that a worker about to sleep sees it.
            std::lock_guard<std::mutex> lock(M);
            GENERATION.store(
                ((LAST >> WANTEDBITS) + 1) << WANTEDBITS | static_cast<std::uint64_t>(HELPERS),
                std::memory_order_release);
        }
        WAKE.notify_all();
        const std::uint64_t THIS = GENERATION.load(std::memory_order_relaxed);
        for (int f = 0; f < N; ++f) {
            // Take jobs while the next follow-up has to wait for its job.
            const auto ready = [&] {
                return DONEAT[static_cast<std::size_t>(f)].load(std::memory_order_acquire) == THIS;
            };
            while (!ready()) {
                if (!TAKEONE(FN, N, THIS)) {
                    while (!SPIN(ready)) {
                        std::this_thread::yield();
                    }
                }
            }
            FOLLOW(f);
        }
        // Every job has returned; the workers may still be on their way out
        // of TAKE, and the next job must not start under them.
        const auto done = [this] { return BUSY.load(std::memory_order_acquire) == 0; };
        while (!SPIN(done)) {
            std::this_thread::yield();
        }
    }

  private:
    // Run the next job of generation GEN, if one is left, and mark it done.
    bool TAKEONE(const std::function<void(int)>& FN, int N, std::uint64_t GEN) {
        const int i = NEXT.fetch_add(1, std::memory_order_relaxed);
        if (i >= N) {
            return false;
        }
        FN(i);
        DONEAT[static_cast<std::size_t>(i)].store(GEN, std::memory_order_release);
        return true;
    }

    // A worker starts out having seen generation SEEN.
    void WORKER(int index, std::uint64_t seen) {
        for (;;) {
            const auto moved = [&] { return GENERATION.load(std::memory_order_acquire) != seen; };
            if (!SPIN(moved)) {
                std::unique_lock<std::mutex> lock(M);
                WAKE.wait(lock, [&] { return STOP || moved(); });
                if (STOP) {
                    return;
                }
            }
            seen = GENERATION.load(std::memory_order_acquire);
            // Workers beyond the count asked for sit this job out. The ones
            // taking part may read the job: the caller does not touch it
            // until they have finished.
            if (index < static_cast<int>(seen & WANTEDMASK)) {
                while (TAKEONE(*JOB, JOBN, seen)) {
                }
                BUSY.fetch_sub(1, std::memory_order_release);
            }
        }
    }

    std::mutex CALLER;
    std::mutex M;  // with WAKE: sleeping workers, STOP
    std::condition_variable WAKE;
    std::vector<std::thread> WORKERS;
    bool STOP = false;
    // The job: written by the caller before GENERATION moves, read by the
    // workers that take part after they have seen it move.
    const std::function<void(int)>* JOB = nullptr;
    int JOBN = 0;
    // For each job, the generation that last finished it.
    std::vector<std::atomic<std::uint64_t>> DONEAT;
    // The job's number, and in its low bits how many workers take part.
    std::atomic<std::uint64_t> GENERATION{0};
    std::atomic<int> NEXT{0};
    std::atomic<int> BUSY{0};  // workers of the job not finished yet
};

POOLTYP& POOL() {
    static POOLTYP pool;
    return pool;
}

}  // namespace

void POOLRUN(int THREADS, int N, const std::function<void(int)>& JOB,
             const std::function<void(int)>& FOLLOW) {
    if (THREADS <= 1 || N <= 1) {
        for (int i = 0; i < N; ++i) {
            JOB(i);
            FOLLOW(i);
        }
        return;
    }
    POOL().RUN(THREADS, N, JOB, FOLLOW);
}

int POOLTHREADS(int THREADS) {
    if (THREADS > 0) {
        return THREADS;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}
