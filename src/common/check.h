// Invariants checked where the code relies on them.
//
// C3_ASSERT(cond, what) stops the program with a line naming the broken
// invariant when cond is false, in the builds that check (Debug and the
// sanitizer build, where CMake defines C3_CHECKS). Elsewhere it costs
// nothing: cond is not even evaluated, only compiled.
#pragma once

#if defined(C3_CHECKS)
#define C3_ASSERT(cond, what) \
    ((cond) ? static_cast<void>(0) : invariant_broken(#cond, what, __FILE__, __LINE__))
#else
#define C3_ASSERT(cond, what) static_cast<void>(sizeof(!(cond)))
#endif

// Whether this build checks its invariants.
#if defined(C3_CHECKS)
inline constexpr bool kChecked = true;
#else
inline constexpr bool kChecked = false;
#endif

// Says on standard error which invariant broke, and where, and aborts: the
// program is wrong, and nothing it does from here on can be trusted.
[[noreturn]] void invariant_broken(const char* cond, const char* what, const char* file, int line);
