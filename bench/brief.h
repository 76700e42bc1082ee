// The benchmarks' brief mode: with C3BENCH_BRIEF set to anything but empty
// or 0 (scripts/bench_once.sh sets it, so that ./test.sh runs every family
// once in seconds), each benchmark does a round or a few of what it does in
// a full run, on smaller pictures, and its figures mean little. A full run
// measures what it always measured.
#pragma once

#include <cstdlib>
#include <string_view>

inline bool bench_brief() {
    static const bool brief = [] {
        const char* v = std::getenv("C3BENCH_BRIEF");
        return v != nullptr && std::string_view(v) != "" && std::string_view(v) != "0";
    }();
    return brief;
}

// full in a full run, brief in the brief one.
template <class T>
T full_or_brief(T full, T brief) {
    return bench_brief() ? brief : full;
}
