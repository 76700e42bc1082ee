// The normal form of a slice pattern, checked against the rules written out
// here on their own: a text holds at most 255 characters; an empty pattern
// becomes "*"; a "/" as last character goes and "-" fills up to 255
// characters; then codes 0 ... 32, "-" and "_" become "-" and everything else
// "*". Used by the libFuzzer target and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "params/getparams.h"

namespace slice_norm_check {

constexpr std::size_t kLongest = 255;

inline std::string expected(std::string_view in) {
    std::string p;
    for (std::size_t i = 0; i < in.size() && i < kLongest; ++i) {
        p += in[i];
    }
    if (p.empty()) {
        return "*";
    }
    std::string out;
    const bool once = p[p.size() - 1] == '/';
    const std::size_t keep = once ? p.size() - 1 : p.size();
    for (std::size_t i = 0; i < keep; ++i) {
        const unsigned code = static_cast<unsigned char>(p[i]);
        out += (code <= 32 || code == '-' || code == '_') ? '-' : '*';
    }
    while (once && out.size() < kLongest) {
        out += '-';
    }
    return out;
}

// An empty result, or what went wrong.
inline std::string check(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string got = slice_norm(in);
    if (got.empty() || got.size() > kLongest) {
        return "length " + std::to_string(got.size());
    }
    if (got.find_first_not_of("*-") != std::string::npos) {
        return "a character other than * and -: " + got;
    }
    const std::string want = expected(in);
    if (got != want) {
        return "\"" + got + "\" instead of \"" + want + "\"";
    }
    return {};
}

}  // namespace slice_norm_check
