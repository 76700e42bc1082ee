// The render tool's command line: any arguments at all give exactly one of
// usage, a reason to refuse, or options that are within their ranges and
// are what the arguments say. Used by the libFuzzer target and by the test
// that replays its corpus.
//
// Input format: the arguments after the program name, each ended by a NUL
// byte (the last one needs none); an empty input is no argument at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render_args.h"

namespace RENDERARGSCHECK {

inline std::vector<std::string> SPLIT(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    if (size == 0) {
        return args;
    }
    args.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    if (data[size - 1] == 0) {
        args.pop_back();
    }
    return args;
}

// The value of a string of decimal digits, -1 when it is none or too long.
inline long DIGITS(std::string_view s) {
    if (s.empty()) {
        return -1;
    }
    long v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9' || v > 100000000) {
            return -1;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

inline bool SAME(const RENDEROPTSTYP& a, const RENDEROPTSTYP& b) {
    return a.PICTURE == b.PICTURE && a.W == b.W && a.H == b.H && a.ERASE == b.ERASE &&
           a.THREADS == b.THREADS && a.STATS == b.STATS && a.OUTPUT == b.OUTPUT;
}

// An empty result, or what went wrong.
inline std::string CHECK(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> strings = SPLIT(data, size);
    const std::vector<std::string_view> args(strings.begin(), strings.end());
    const RENDERARGSTYP r = RENDERARGS(args);
    bool help = false;
    for (const std::string_view a : args) {
        help = help || a == "--help";
    }
    const RENDERARGSTYP again = RENDERARGS(args);
    if (again.HELP != r.HELP || again.ERROR != r.ERROR || !SAME(again.OPTS, r.OPTS)) {
        return "two answers to the same arguments";
    }
    if (r.HELP != help) {
        return help ? "--help not seen" : "usage without --help";
    }
    if (r.HELP) {
        return r.ERROR.empty() ? "" : "usage and a refusal at once";
    }
    if (!r.ERROR.empty()) {
        return {};
    }

    // Accepted: walk the arguments as options and their values.
    const RENDEROPTSTYP& o = r.OPTS;
    RENDEROPTSTYP want;
    bool picture = false, output = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--erase" || a == "--stats") {
            (a == "--erase" ? want.ERASE : want.STATS) = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            return "accepted \"" + std::string(a) + "\" at the end";
        }
        const std::string_view v = args[++i];
        if (a == "--picture") {
            picture = true;
            want.PICTURE = static_cast<int>(DIGITS(v));
        } else if (a == "--size") {
            const std::size_t x = v.find('x');
            if (x == std::string_view::npos) {
                return "accepted the size \"" + std::string(v) + "\"";
            }
            want.W = static_cast<int>(DIGITS(v.substr(0, x)));
            want.H = static_cast<int>(DIGITS(v.substr(x + 1)));
        } else if (a == "--threads") {
            want.THREADS = static_cast<int>(DIGITS(v));
        } else if (a == "--output") {
            output = true;
            want.OUTPUT = std::string(v);
        } else {
            return "accepted the argument \"" + std::string(a) + "\"";
        }
    }
    if (!picture || !output) {
        return "accepted without --picture or --output";
    }
    if (o.PICTURE < 1 || o.PICTURE > 7) {
        return "picture " + std::to_string(o.PICTURE);
    }
    if (o.W < RENDERSIZEMIN || o.W > RENDERSIZEMAX || o.H < RENDERSIZEMIN || o.H > RENDERSIZEMAX) {
        return "size " + std::to_string(o.W) + "x" + std::to_string(o.H);
    }
    if (o.THREADS < 0 || o.THREADS > RENDERTHREADSMAX) {
        return "threads " + std::to_string(o.THREADS);
    }
    if (o.OUTPUT.empty()) {
        return "no output";
    }
    if (!SAME(o, want)) {
        return "options differ from the arguments: picture " + std::to_string(o.PICTURE) +
               ", size " + std::to_string(o.W) + "x" + std::to_string(o.H) + ", threads " +
               std::to_string(o.THREADS) + ", output \"" + o.OUTPUT + "\"";
    }
    return {};
}

}  // namespace RENDERARGSCHECK
