// Fixed point at a width of B = 16, 32 or 64 bits.
//
// A value of width B is a B-bit signed integer with B - 4 fraction bits
// (LDNORM: 12, 28 and 60), so that 2^(B - 4) stands for 1.0 and values run
// from -8 to just under 8 at every width; the finest step is 2^-(B - 4).
// At 16 bits this is the fixed point of common/fixed.h. Products and their
// sums are exact integers however many bits they need (Int128 holds every
// one of them), and every rescaling is an arithmetic shift right, which
// rounds toward minus infinity.
#pragma once

#include <cstdint>

// Exact intermediate values of the 64-bit arithmetic (GCC and Clang, on
// every target the program is built for, the page's WebAssembly included).
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// Whether bits is a width: 16, 32 or 64.
constexpr bool width_ok(int bits) {
    return bits == 16 || bits == 32 || bits == 64;
}

// The fraction bits (LDNORM) at a width.
constexpr int width_fraction(int bits) {
    return bits - 4;
}

// The range of a value of width bits.
constexpr std::int64_t width_min(int bits) {
    return bits == 64 ? INT64_MIN : -(std::int64_t{1} << (bits - 1));
}
constexpr std::int64_t width_max(int bits) {
    return bits == 64 ? INT64_MAX : (std::int64_t{1} << (bits - 1)) - 1;
}

// Does v fit a value of width bits?
constexpr bool fits_width(Int128 v, int bits) {
    return v >= width_min(bits) && v <= width_max(bits);
}

// v modulo 2^bits, as a signed value of width bits: what B-bit arithmetic
// leaves of an exact result (the sweep steps its values in that arithmetic).
constexpr std::int64_t wrap_width(std::uint64_t v, int bits) {
    if (bits == 64) {
        return static_cast<std::int64_t>(v);
    }
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    const std::uint64_t low = v & ((sign << 1) - 1);
    return static_cast<std::int64_t>(low ^ sign) - static_cast<std::int64_t>(sign);
}

// The largest iteration limit at a width: 32767 at 16 bits, 1 000 000 at
// 32 and 64.
constexpr std::int32_t width_iter_max(int bits) {
    return bits == 16 ? 32767 : 1000000;
}

// The constants of width B, for code built for one width.
template <int B>
struct Width {
    static_assert(width_ok(B), "a width is 16, 32 or 64 bits");
    static constexpr int kBits = B;
    static constexpr int kFraction = width_fraction(B);  // LDNORM
    static constexpr std::int64_t kMin = width_min(B), kMax = width_max(B);
    // The escape test stops at sr + si >= 4.0, that is |u| >= 2.
    static constexpr std::int64_t kEscape = std::int64_t{4} << kFraction;

    static constexpr bool fits(Int128 v) { return v >= kMin && v <= kMax; }
    static constexpr std::int64_t wrap(std::uint64_t v) { return wrap_width(v, B); }
};
