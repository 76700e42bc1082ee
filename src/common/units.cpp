#include "common/units.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/width.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Units of a magnitude m, made negative when neg, if they fit.
std::optional<std::int64_t> signed_units(std::uint64_t m, bool neg, int bits) {
    const auto limit = static_cast<std::uint64_t>(width_max(bits)) + (neg ? 1u : 0u);
    if (m > limit) {
        return std::nullopt;
    }
    // -2^63 is the one magnitude that int64 cannot negate.
    return neg ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
}

// The decimal digits of v's fraction in units (v < 2^F), exactly: F of
// them at most, as 2^-F = 5^F / 10^F; trailing zeros left off. At F = 60
// ten times a fraction stays below 2^64.
std::string fraction_digits(std::uint64_t f, int F) {
    const std::uint64_t mask = (std::uint64_t{1} << F) - 1;
    std::string d;
    while (f != 0) {
        f *= 10;
        d.push_back(static_cast<char>('0' + (f >> F)));
        f &= mask;
    }
    return d;
}

// The text of integer part ip and decimals ds, plus one in the last place
// when up (carrying as far as it must).
std::string decimal_text(bool neg, std::uint64_t ip, std::string ds, bool up) {
    if (up) {
        std::size_t k = ds.size();
        for (;;) {
            if (k == 0) {
                ++ip;
                break;
            }
            --k;
            if (ds[k] == '9') {
                ds[k] = '0';
            } else {
                ++ds[k];
                break;
            }
        }
    }
    std::string s = std::to_string(ip);
    if (!ds.empty()) {
        s += '.';
        s += ds;
    }
    return (neg && s.find_first_not_of("0.") != std::string::npos ? "-" : "") + s;
}

}  // namespace

std::optional<std::int64_t> units_of_real(double r, int bits) {
    assert(width_ok(bits));
    if (!std::isfinite(r)) {
        return std::nullopt;
    }
    // Scaling by a power of two is exact, and so is std::round (halves
    // away from zero) of the result.
    const double u = std::round(std::ldexp(r, width_fraction(bits)));
    // Both bounds are exact doubles; the largest double below 2^63 is
    // 2^63 - 1024, so u < 2^63 is u <= INT64_MAX.
    const double lo = std::ldexp(-1.0, bits - 1);
    const double hi = std::ldexp(1.0, bits - 1);
    if (!(u >= lo && u < hi)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(u);
}

namespace {

// A decimal text read at F fraction bits: its sign and the magnitude of
// its units, rounded to the nearest, an exact half away from zero; the
// integer part at most ip_max (else OutOfRange).
struct DecimalMagnitude {
    DecimalFault fault = DecimalFault::None;
    bool neg = false;
    std::uint64_t m = 0;
};

DecimalMagnitude decimal_magnitude(std::string_view text, int F, std::uint64_t ip_max) {
    std::size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        neg = text[i] == '-';
        ++i;
    }
    const std::size_t int_from = i;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    const std::string_view int_digits = text.substr(int_from, i - int_from);
    std::string_view frac_digits;
    if (i < text.size() && text[i] == '.') {
        const std::size_t frac_from = ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        frac_digits = text.substr(frac_from, i - frac_from);
        if (frac_digits.empty()) {
            return {DecimalFault::NotDecimal};
        }
    }
    if (int_digits.empty() || i != text.size()) {
        return {DecimalFault::NotDecimal};
    }

    // The integer part: beyond ip_max it is out of range whatever follows.
    std::uint64_t ip = 0;
    for (const char c : int_digits) {
        ip = ip * 10 + static_cast<std::uint64_t>(c - '0');
        if (ip > ip_max) {
            return {DecimalFault::OutOfRange};
        }
    }
    // The fraction's first F + 1 bits, by doubling its decimal digits: the
    // digit carried out at the front is the next bit. Bit F + 1 is the half:
    // the part below the unit is at least a half exactly when it is set.
    std::vector<std::uint8_t> d;
    for (const char c : frac_digits) {
        d.push_back(static_cast<std::uint8_t>(c - '0'));
    }
    while (!d.empty() && d.back() == 0) {
        d.pop_back();
    }
    std::uint64_t frac = 0;
    bool half = false;
    for (int b = 0; b <= F; ++b) {
        // Once the digits are used up, every further bit is 0.
        unsigned carry = 0;
        for (std::size_t k = d.size(); k-- > 0;) {
            const unsigned v = d[k] * 2u + carry;
            d[k] = static_cast<std::uint8_t>(v % 10);
            carry = v / 10;
        }
        if (b < F) {
            frac = frac << 1 | carry;
        } else {
            half = carry != 0;
        }
        while (!d.empty() && d.back() == 0) {
            d.pop_back();
        }
    }
    const std::uint64_t m = (ip << F) + frac + (half ? 1 : 0);
    return {DecimalFault::None, neg, m};
}

}  // namespace

DecimalUnits units_of_decimal(std::string_view text, int bits) {
    assert(width_ok(bits));
    // 9 or more before the point is out of range at every width.
    const DecimalMagnitude d = decimal_magnitude(text, width_fraction(bits), 8);
    if (d.fault != DecimalFault::None) {
        return {d.fault, 0};
    }
    const std::optional<std::int64_t> u = signed_units(d.m, d.neg, bits);
    if (!u) {
        return {DecimalFault::OutOfRange, 0};
    }
    return {DecimalFault::None, *u};
}

std::optional<std::int64_t> step_units(std::int64_t LEN, std::int32_t PLEN, int dir, int bits) {
    assert(width_ok(bits));
    if (PLEN < 1) {
        return std::int64_t{0};
    }
    // |LEN| / PLEN rounded, an exact half away from zero: up when twice the
    // remainder reaches PLEN.
    const bool neg_len = LEN < 0;
    const std::uint64_t m =
        neg_len ? 0 - static_cast<std::uint64_t>(LEN) : static_cast<std::uint64_t>(LEN);
    const auto p = static_cast<std::uint64_t>(PLEN);
    std::uint64_t q = m / p;
    if (m % p >= p - m % p) {
        ++q;
    }
    return signed_units(q, neg_len != (dir < 0), bits);
}

std::string decimal_of_units(std::int64_t v, int bits) {
    // Any v: one beyond the width's range has its text too (units.h), and
    // every 64-bit v has an integer part below the read-back's bound.
    assert(width_ok(bits));
    const int F = width_fraction(bits);
    const bool neg = v < 0;
    const std::uint64_t m = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t ip = m >> F;
    const std::string exact = fraction_digits(m & ((std::uint64_t{1} << F) - 1), F);
    // Read back at the width's unit but not its range: a value beyond it
    // (the far end of an axis, an edge from the last sample) has its
    // shortest text too. An integer part below 2^(64 - F) - 1 keeps the
    // magnitude within 64 bits.
    const auto reads_back = [&](const std::string& s) {
        const DecimalMagnitude u = decimal_magnitude(s, F, (std::uint64_t{1} << (64 - F)) - 2);
        return u.fault == DecimalFault::None && u.m == m && (u.neg == neg || m == 0);
    };
    // With d decimals the candidates are the exact value cut after d digits
    // and one more in the last place; the nearer of the two is tried first.
    for (std::size_t d = 0; d < exact.size(); ++d) {
        const std::string cut = exact.substr(0, d);
        const std::string rest = exact.substr(d);
        // The rest is at least a half of the last place when its first digit is 5 or more.
        const bool up_nearer = rest[0] >= '5';
        const std::string nearer = decimal_text(neg, ip, cut, up_nearer);
        if (reads_back(nearer)) {
            return nearer;
        }
        const std::string other = decimal_text(neg, ip, cut, !up_nearer);
        if (reads_back(other)) {
            return other;
        }
    }
    return decimal_text(neg, ip, exact, false);
}

std::string decimal_of_units_to(std::int64_t v, int bits, int decimals) {
    assert(width_ok(bits) && decimals >= 0);
    const int F = width_fraction(bits);
    const bool neg = v < 0;
    const std::uint64_t m = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::string exact = fraction_digits(m & ((std::uint64_t{1} << F) - 1), F);
    const auto d = static_cast<std::size_t>(decimals);
    // An exact half (the rest a 5 alone) goes away from zero, as every
    // rounding of the program does.
    std::string t = exact.size() <= d
                        ? decimal_text(neg, m >> F, exact, false)
                        : decimal_text(neg, m >> F, exact.substr(0, d), exact[d] >= '5');
    if (t.find('.') != std::string::npos) {
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') {
            t.pop_back();
        }
    }
    return t == "-0" ? "0" : t;
}

std::optional<double> real_of_units(std::int64_t v, int bits) {
    assert(width_ok(bits));
    const auto d = static_cast<double>(v);
    // A v near 2^63 may round up to 2^63, which int64 does not hold.
    if (d >= std::ldexp(1.0, 63) || static_cast<std::int64_t>(d) != v) {
        return std::nullopt;
    }
    return std::ldexp(d, -width_fraction(bits));
}

std::int64_t widen_units(std::int64_t v, int from, int to) {
    assert(width_ok(from) && width_ok(to) && from <= to && fits_width(v, from));
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << (to - from));
}
