#include "common/numstr.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Digits of a whole number.
std::string digits(std::uint64_t n) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + n % 10));
        n /= 10;
    } while (n != 0);
    return s;
}

}  // namespace

std::string NUMSTR(double r, int w, int d) {
    if (d < 0) {
        d = 0;
    }
    std::string s;
    const bool negative = r < 0;
    double scaled = std::fabs(r) * std::pow(10.0, d);
    if (d <= 15 && scaled < 1e18) {
        // Round the scaled value to a whole number, an exact half away from
        // zero, so that the carry can add a digit (59.96 with d = 1 gives 60.0).
        const auto n = static_cast<std::uint64_t>(std::round(scaled));
        std::uint64_t unit = 1;
        for (int i = 0; i < d; ++i) {
            unit *= 10;
        }
        s = digits(n / unit);
        if (d > 0) {
            std::string frac = digits(n % unit);
            s += '.';
            s.append(static_cast<std::size_t>(d) - frac.size(), '0');
            s += frac;
        }
    } else {
        // Far outside what the program formats: the C library's plain notation.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", d > 30 ? 30 : d, std::fabs(r));
        s = buf;
    }
    if (negative) {
        s.insert(s.begin(), '-');
    }
    if (w > 0 && s.size() < static_cast<std::size_t>(w)) {
        s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
    }
    return s;
}
