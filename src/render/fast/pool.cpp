// The worker pool.
//
// A slice takes some ten microseconds on all cores, less than it takes to
// wake a sleeping thread, so a worker that has run out of jobs keeps looking
// for the next ones for a while (kSpinFor, then kYieldFor giving way to other
// threads between looks) before it goes to sleep; the sweep hands out the
// next slice within a few microseconds. Short, and yielding, because on a
// busy machine a spinning worker takes the processor from the threads that
// the slice waits for.
//
// Each worker keeps to a core of its own (thread affinity): the drawing is
// over in a few milliseconds, less than the system takes to spread threads
// that it has woken onto the same core, and two threads on one core halve
// the speed of the whole sweep. Worker k has the (k + 1)th core the process
// may use, the first is left to the calling thread, and a worker whose core
// the calling thread is on when a call starts takes that first core for the
// call. The calling thread moves the workers before it wakes them: one
// woken on the core that the caller is running on would wait there until
// the caller gave way, and the caller draws too, so that could be the whole
// call. (Two pools drawing at once, two contexts on threads of their own,
// keep their workers to the same cores: each then draws at about half the
// speed, and both finish.) A job that runs long may let go of its core
// (let_go_of_core), so that the system can move it away from another
// program that takes that core; the next call keeps it to its core again.
//
// The jobs are handed out through one 64-bit ticket: the call's number, how
// many jobs there are, and the next one to take. A worker takes jobs by
// moving the ticket on, so a worker that comes late finds them all taken
// and takes nothing, and a job is never run twice. In run the caller
// takes jobs too, counts the jobs done and never waits for workers that
// took none: as soon as the last job is done, the call returns and the next
// one can start. In run_each every worker takes one job at most, and the
// caller's job (0) is never handed out: each job has a thread of its own, so
// jobs that wait for one another all run, however many there are.
#include "render/fast/pool.h"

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

#include "common/check.h"
#include "platform/cores.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSpinFor = std::chrono::microseconds(50);    // spinning on the spot
constexpr auto kYieldFor = std::chrono::microseconds(200);  // then giving way between looks
constexpr int kPoolMax = 1024;                              // threads at most

// The ticket: bits 33 ... 63 the call's number (wrapping), bit 32 set when
// every worker takes one job at most (run_each), 16 ... 31 how many jobs it
// has, 0 ... 15 the next one to take.
constexpr int kJobsMax = 0xFFFF;
constexpr std::uint32_t kCallNumberMask = 0x7FFFFFFF;
constexpr std::uint64_t ticket_of(std::uint32_t job_no, bool one_each, int n, int next) {
    return std::uint64_t{job_no & kCallNumberMask} << 33 | std::uint64_t{one_each} << 32 |
           static_cast<std::uint64_t>(n) << 16 | static_cast<std::uint64_t>(next);
}
constexpr std::uint32_t job_no_of(std::uint64_t t) {
    return static_cast<std::uint32_t>(t >> 33);
}
constexpr bool one_each_of(std::uint64_t ticket) {
    return (ticket >> 32 & 1) != 0;
}
constexpr int job_count_of(std::uint64_t t) {
    return static_cast<int>(t >> 16 & 0xFFFF);
}
constexpr int next_job_of(std::uint64_t t) {
    return static_cast<int>(t & 0xFFFF);
}
// Jobs taken at a time: every take passes the ticket's cache line from core
// to core, and small jobs would queue for it.
constexpr int chunk_of(int n) {
    return std::max(1, n / 64);
}

// Look for done() until it comes true or kSpinFor and kYieldFor have passed;
// whether it came true.
template <class DoneFn>
bool spin(DoneFn&& done) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) {
                return true;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        const Clock::duration spent = Clock::now() - start;
        if (spent >= kSpinFor + kYieldFor) {
            return done();
        }
        if (spent >= kSpinFor) {
            yield_core();
        }
    }
}

// The core the calling thread is on, or -1.
int this_core() {
#if defined(__linux__)
    return sched_getcpu();
#else
    return -1;
#endif
}

// Keep thread T to core C; whether it worked.
bool keep_to(std::thread& t, int c) {
#if defined(__linux__)
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(c, &one);
    return pthread_setaffinity_np(t.native_handle(), sizeof one, &one) == 0;
#else
    (void)t;
    (void)c;
    return false;
#endif
}

}  // namespace

class WorkerPool::Workers {
  public:
    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        wake.notify_all();
        spare_wake.notify_all();
        for (std::thread& t : workers) {
            t.join();
        }
    }

    void run(int threads, int n, const std::function<void(int, int)>& fn) {
        const int helpers = std::min({threads, n, kPoolMax}) - 1;
        const std::uint32_t no = start_call(helpers, false, n, 0, fn);
        while (take(no, 0)) {
        }
        wait_done(n);
    }

    // Worker w - 1, on its own thread, lets go of its core.
    void let_go(int w) {
        const std::size_t index = static_cast<std::size_t>(w - 1);
        if (w < 1 || index >= kept_cores.size() || kept_cores[index] < 0) {
            return;
        }
        // Read by the next call's move_all, which comes after this job's
        // end (the call counts its jobs done).
        if (keep_to_cores(cores)) {
            kept_cores[index] = -1;
        }
    }

    void run_each(int threads, const std::function<void(int)>& job) {
        const int helpers = std::min(threads - 1, kPoolMax);
        const std::function<void(int, int)> fn = [&job](int i, int) { job(i); };
        // Jobs 1 ... helpers go to the workers, one each; 0 is the caller's.
        start_call(helpers, true, helpers + 1, 1, fn);
        // Also when job 0 throws, the call ends only after the workers' jobs.
        struct WaitDone {
            Workers& pool;
            int jobs;
            ~WaitDone() { pool.wait_done(jobs); }
        } waiting{*this, helpers};
        job(0);
        // Beyond what the pool holds (more than pool_threads ever counts):
        // after the caller's own, on the calling thread.
        for (int w = helpers + 1; w < threads; ++w) {
            job(w);
        }
    }

  private:
    // Make the workers, keep them to their cores and hand out jobs first ...
    // n - 1 of a new call to helpers of them; the call's number.
    std::uint32_t start_call(int helpers, bool one_each, int n, int first,
                             const std::function<void(int, int)>& fn) {
        while (static_cast<int>(workers.size()) < helpers) {
            const int index = static_cast<int>(workers.size());
            const std::uint32_t seen = job_no_of(ticket.load(std::memory_order_relaxed));
            workers.emplace_back([this, index, seen] { worker(index, seen); });
            kept_cores.push_back(-1);
        }
        move_all();
        // The job's data, for the workers that take one of its jobs (which
        // makes them see it): nothing here changes until its last job is
        // done, and after that no worker takes one of its jobs any more.
        job_no = (job_no + 1) & kCallNumberMask;
        job = &fn;
        jobs_done.store(0, std::memory_order_relaxed);
        // Spare workers wake only when more are wanted than in the call
        // before: the first call that wants one of them comes with such a
        // rise.
        const bool more = helpers > wanted_workers.load(std::memory_order_relaxed);
        wanted_workers.store(helpers, std::memory_order_relaxed);
        {
            // Under the lock, so that a worker about to sleep sees it.
            std::lock_guard<std::mutex> lock(m);
            ticket.store(ticket_of(job_no, one_each, n, first), std::memory_order_release);
        }
        wake.notify_all();
        if (more) {
            spare_wake.notify_all();
        }
        return job_no;
    }

    // Wait until JOBS jobs of the call are done.
    void wait_done(int jobs) {
        const auto done = [&] { return jobs_done.load(std::memory_order_acquire) == jobs; };
        while (!spin(done)) {
            yield_core();
        }
    }

    // Take the next jobs of call number no, if there are any left, and run
    // them as thread W (a job of run_each as the job's own number); false
    // when there were none.
    bool take(std::uint32_t no, int w) {
        std::uint64_t t = ticket.load(std::memory_order_acquire);
        int first = 0, end = 0;
        for (;;) {
            if (job_no_of(t) != no || next_job_of(t) >= job_count_of(t)) {
                return false;
            }
            first = next_job_of(t);
            end =
                std::min(first + (one_each_of(t) ? 1 : chunk_of(job_count_of(t))), job_count_of(t));
            if (ticket.compare_exchange_weak(t, ticket_of(no, one_each_of(t), job_count_of(t), end),
                                             std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                break;
            }
        }
        // Having taken jobs of its own, this thread may read the call's data.
        const std::function<void(int, int)>& fn = *job;
        for (int i = first; i < end; ++i) {
            fn(i, one_each_of(t) ? i : w);
        }
        jobs_done.fetch_add(end - first, std::memory_order_release);
        return !one_each_of(t);
    }

    // Keep the workers to their cores for this call, as told at the top (all
    // of them: a spare one may be wanted in a later call).
    void move_all() {
        const std::size_t n = cores.size();
        if (n < 2) {
            return;
        }
        const int caller_core = this_core();
        for (int index = 0; index < static_cast<int>(workers.size()); ++index) {
            int want = cores[static_cast<std::size_t>(index + 1) % n];
            if (want == caller_core) {
                want = cores[0];
            }
            int& kept = kept_cores[static_cast<std::size_t>(index)];
            if (want != kept && keep_to(workers[static_cast<std::size_t>(index)], want)) {
                kept = want;
            }
        }
    }

    // A worker starts out having seen job number SEEN. One that the last
    // call it saw did not want (the pool once ran on more threads than it
    // runs on now) is spare: it neither spins nor wakes for the calls, until
    // one wants it.
    void worker(int index, std::uint32_t seen) {
        bool spare = false;
        for (;;) {
            const auto moved = [&] {
                return job_no_of(ticket.load(std::memory_order_acquire)) != seen;
            };
            const auto wanted = [&] {
                return index < wanted_workers.load(std::memory_order_relaxed);
            };
            if (spare) {
                std::unique_lock<std::mutex> lock(m);
                spare_wake.wait(lock, [&] { return stop || (moved() && wanted()); });
                if (stop) {
                    return;
                }
            } else if (!spin(moved)) {
                std::unique_lock<std::mutex> lock(m);
                wake.wait(lock, [&] { return stop || moved(); });
                if (stop) {
                    return;
                }
            }
            seen = job_no_of(ticket.load(std::memory_order_acquire));
            // Workers beyond the count asked for sit this one out.
            spare = !wanted();
            if (!spare) {
                while (take(seen, index + 1)) {
                }
            }
        }
    }

    std::mutex m;  // with wake and spare_wake: sleeping workers, stop
    std::condition_variable wake;
    std::condition_variable spare_wake;  // for the spare workers
    std::vector<std::thread> workers;
    std::vector<int> kept_cores;  // the core each worker is kept to (-1: none yet)
    bool stop = false;
    std::uint32_t job_no = 0;  // the current call's number
    const std::function<void(int, int)>* job = nullptr;
    std::atomic<int> wanted_workers{0};  // workers taking part
    const std::vector<int> cores = usable_cores();
    std::atomic<std::uint64_t> ticket{0};
    alignas(64) std::atomic<int> jobs_done{0};  // jobs of the call done, on a line of its own
};

namespace {

// Marks the pool busy for the time of one call.
class OneCall {
  public:
    explicit OneCall(std::atomic<bool>& busy) : busy_(busy) {
        const bool was = busy_.exchange(true, std::memory_order_acquire);
        C3_ASSERT(!was, "a pool runs one call at a time, and a job never calls its own pool");
    }
    ~OneCall() { busy_.store(false, std::memory_order_release); }
    OneCall(const OneCall&) = delete;
    OneCall& operator=(const OneCall&) = delete;

  private:
    std::atomic<bool>& busy_;
};

}  // namespace

WorkerPool::WorkerPool() = default;
WorkerPool::~WorkerPool() = default;

WorkerPool::Workers& WorkerPool::workers() {
    if (!workers_) {
        workers_ = std::make_unique<Workers>();
    }
    return *workers_;
}

void WorkerPool::run(int threads, int n, const std::function<void(int, int)>& job) {
    const OneCall one(busy_);
    if (threads <= 1 || n <= 1 || n > kJobsMax) {
        for (int i = 0; i < n; ++i) {
            job(i, 0);
        }
        return;
    }
    workers().run(threads, n, job);
}

void WorkerPool::let_go_of_core(int w) {
    if (workers_) {
        workers_->let_go(w);
    }
}

void WorkerPool::run_each(int threads, const std::function<void(int)>& job) {
    const OneCall one(busy_);
    if (threads <= 1) {
        job(0);
        return;
    }
    workers().run_each(threads, job);
}

int pool_threads(int threads) {
    if (threads > 0) {
        return threads;
    }
    // The cores this process may run on (fewer than the machine has under
    // taskset or in a container limited to some of them).
    const std::vector<int> allowed = usable_cores();
    if (!allowed.empty()) {
        return static_cast<int>(allowed.size());
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}
