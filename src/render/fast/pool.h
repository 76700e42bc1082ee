// A small pool of worker threads for the fast renderer: made on the first
// call that wants more than one thread, grown when more threads are asked
// for, reused for every slice, and joined when the pool goes. Every drawing
// context has a pool of its own (render/context.h), so drawings with
// different contexts never wait for one another's pool: a slice callback of
// one may draw a picture with another, on any number of threads.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

class WorkerPool {
  public:
    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Run job(i, w) for every i in 0 ... N - 1 on threads threads, the
    // calling one among them, each taking the next few i as it becomes free;
    // w (0 ... threads - 1, 0 for the calling thread) tells the threads
    // apart, so that each can gather into a place of its own. Returns when
    // every job has returned. threads 1 (or below) runs everything on the
    // calling thread, in order. job must not throw.
    void run(int threads, int n, const std::function<void(int, int)>& job);

    // Run job(w) once for every w in 0 ... threads - 1, each on a thread of
    // its own and all at the same time: w 0 on the calling thread, the
    // others on the pool's workers, one each. So the jobs may wait for one
    // another, however many there are (run, which hands several jobs to one
    // thread, gives no such promise). The pool holds 1024 workers at most:
    // the jobs beyond them (pool_threads never counts that many) run on the
    // calling thread after its own. Returns when every job has returned.
    // Job 0 alone may throw: the exception goes on once the others have
    // returned, so they must end by themselves then (on a flag that job 0
    // sets on its way out).
    void run_each(int threads, const std::function<void(int)>& job);

    // Called by job w (w > 0) of run_each on its own thread: from now on the
    // system may move that thread to any core the process may use, as it
    // does with threads of its own; the next call keeps it to its core
    // again. For a job that runs long, on a machine where another program
    // may take its core for a while: kept there, it would wait for that
    // program, while the cores of the threads waiting for it stand idle.
    void let_go_of_core(int w);

    // One call at a time: the pool has one job slot. A job must not call
    // its own pool (it would wait for itself); the checked builds stop there.

  private:
    class Workers;
    Workers& workers();
    std::unique_ptr<Workers> workers_;  // none until a call wants a second thread
    std::atomic<bool> busy_{false};     // a call runs
};

// The thread count that a count of threads asked for stands for: 0 means
// every core the process may run on.
int pool_threads(int threads);
