// A small pool of worker threads for the fast renderer: created on first
// use, grown when more threads are asked for, reused for every slice, and
// joined when the program ends.
#pragma once

#include <functional>

// Run JOB(i, w) for every i in 0 ... N - 1 on THREADS threads, the calling
// one among them, each taking the next few i as it becomes free; w (0 ...
// THREADS - 1, 0 for the calling thread) tells the threads apart, so that
// each can gather into a place of its own. Returns when every JOB has
// returned. THREADS 1 (or below) runs everything on the calling thread, in
// order. JOB must not throw.
void POOLRUN(int THREADS, int N, const std::function<void(int, int)>& JOB);

// The thread count that ONCE.THREADS stands for: 0 means every core the
// process may run on.
int POOLTHREADS(int THREADS);
