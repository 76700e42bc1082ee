// Skipping a test that cannot run here (no display, not root, too few
// cores), except in CI (CI=true in the environment, as CI services set
// it), where such a test fails instead: a green run there means that every
// test ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

inline bool running_in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// In a test's body, as GTEST_SKIP() is; why says what is missing.
#define C3_SKIP(why)                                                    \
    do {                                                                \
        if (running_in_ci()) {                                          \
            FAIL() << "CI=true, where no test may be skipped: " << why; \
        }                                                               \
        GTEST_SKIP() << why;                                            \
    } while (false)
