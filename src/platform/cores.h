// The processor cores this process may run on, keeping the calling thread to
// some of them, and giving its core away for a moment.
#pragma once

#include <cstdint>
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

// Whether a thread that waits for another one to change a word should sleep
// on that word (sleep_on) rather than spin and yield_core now and then: in
// the page's build with threads, where a worker cannot give its core away
// but by sleeping, and yield_core's 20 us sleep lasts some 100 us in the
// browser, long after the word has changed. Everywhere else a yield comes
// back at once when no other thread wants the core, and waiting spins.
#if defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kSleepOnWords = true;
#else
inline constexpr bool kSleepOnWords = false;
#endif

// Sleep until the 32-bit word at word no longer holds seen, wake_on(word) is
// called, or at most max_us microseconds have passed (without kSleepOnWords,
// and on the page's main thread, which may not sleep, at once).
void sleep_on(const void* word, std::uint32_t seen, int max_us);
// Wake every thread that sleeps on word.
void wake_on(const void* word);
