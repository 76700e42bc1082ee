// A small pool of worker threads for the fast renderer: created on first
// use, grown when more threads are asked for, reused for every slice, and
// joined when the program ends.
#pragma once

#include <functional>

// Run JOB(i) for every i in 0 ... N - 1 on THREADS threads, the calling one
// among them, each taking the next i as it becomes free, and FOLLOW(i) on
// the calling thread for i = 0, 1, ... in order, each as soon as JOB(i) has
// returned (meanwhile the calling thread takes jobs itself). Returns when
// every JOB and FOLLOW has. THREADS 1 (or below) runs JOB(0), FOLLOW(0),
// JOB(1), ... on the calling thread. Neither may throw.
void POOLRUN(int THREADS, int N, const std::function<void(int)>& JOB,
             const std::function<void(int)>& FOLLOW);

// The thread count that ONCE.THREADS stands for: 0 means every core.
int POOLTHREADS(int THREADS);
