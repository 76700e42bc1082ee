// What every fuzz target does with a failed check: say what went wrong and
// abort, so that libFuzzer keeps the input and the run fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void fuzz_fail(const std::string& fault) {
    if (!fault.empty()) {
        std::fprintf(stderr, "check failed: %s\n", fault.c_str());
        std::abort();
    }
}
