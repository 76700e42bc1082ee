// The processor cores this process may run on, keeping the calling thread to
// some of them, and giving its core away for a moment.
#pragma once

#include <vector>

// The cores the process may use, in ascending order: fewer than the machine
// has under taskset or in a container limited to some of them. Empty where
// the system cannot tell.
std::vector<int> usable_cores();

// Keep the calling thread to the given cores (numbers as usable_cores gives
// them); whether it worked. Keeping it to all of usable_cores() undoes an
// earlier call.
bool keep_to_cores(const std::vector<int>& cores);

// Let other threads have the calling thread's core for a moment, as a thread
// that waits for another one does now and then, so that the one it waits for
// can run: std::this_thread::yield, or in a page's worker a short wait.
void yield_core();
