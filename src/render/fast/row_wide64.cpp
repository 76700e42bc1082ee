// The orbits of a row at 64 bits: the kernel behind row_counts_wide64
// (render/fast/row_kernels.h), plain C++ for every processor.
//
// No vector unit multiplies 64 x 64 -> 128 bits, so the orbits run on the
// integer unit, several side by side (kSide), each one's steps depending
// on the one before, the others' filling the gaps; an orbit that ends
// gives its place to the next of the row. A step, exactly as orbit_at
// forms it, for an orbit whose point has passed the escape test (|UR|,
// |UI| < 2^61, so sr, si < 2^62 and the products below 2^124):
// - the escape test from the squares' high words: sr + si >= 2^62 when a
//   square reaches 2^122, else from sr and si, which then fit 64 bits;
// - D = sr + 3 2^62 - 3 si lies in 0 ... 2^64, so fr = D - (3 2^62 + 3
//   Re(a^2)) fits exactly when D lies in a window of the orbit's own;
// - fi = -2 (sr + si) - fr, whose overflow the subtraction reports;
// - UT and UI from the sums of two products (and b 2^60, which saves an
//   addition) in 128 bits: a value y fits after the shift by 60 exactly
//   when its high word lies within -2^59 ... 2^59 - 1.
// Sums are formed unsigned, so that an orbit that has left the range
// (whose step is thrown away) cannot overflow.
#include <cstdint>

#include "common/width.h"
#include "render/fast/row_prep.h"

namespace {

constexpr int kSide = 3;  // orbits side by side
constexpr std::uint64_t kThree62 = std::uint64_t{3} << 62;

// What an orbit keeps besides its point.
struct Wide64Orbit {
    std::int64_t arai6 = 0;  // 3 Im(a^2)
    std::uint64_t c_r = 0;   // fr = D - c_r modulo 2^64
    std::uint64_t lo_r = 0;  // fr fits when D - lo_r < w_r (unsigned)
    std::uint64_t w_r = 0;
    UInt128 kr = 0;          // BR 2^60
    UInt128 ki = 0;          // (BI + 1) 2^60 - 1: UI = (ki - x) >> 60
    std::int64_t start = 0;  // the pass of its first iteration
    std::int32_t idx = -1;   // its sample; -1: none
};

// Orbit q of prep from pass j on (none when q is past the last: u = a = b
// = 0, which stays put).
Wide64Orbit wide64_orbit(const RowPrep& p, int q, std::int64_t j, std::int64_t& ur,
                         std::int64_t& ui) {
    Wide64Orbit o;
    const bool any = q < p.n;
    const std::int64_t ar2 = any ? p.AR2_AI2[q] : 0;
    const Int128 c = Int128{kThree62} + 3 * Int128{ar2};
    // fr = D - c fits for D - c in -2^63 ... 2^63 - 1, D in 0 ... 2^64 - 1.
    const Int128 two63 = Int128{1} << 63;
    const Int128 lo = c - two63 > 0 ? c - two63 : Int128{0};
    const Int128 hi = c + two63 < (Int128{1} << 64) ? c + two63 : Int128{1} << 64;
    o.c_r = static_cast<std::uint64_t>(c);
    o.lo_r = static_cast<std::uint64_t>(lo);
    o.w_r = hi > lo ? static_cast<std::uint64_t>(hi - lo) : 0;
    ur = any ? p.UR[q] : 0;
    ui = any ? p.UI[q] : 0;
    o.arai6 = any ? p.ARAI6[q] : 0;
    const std::int64_t br = any ? p.BR[q] : 0, bi = any ? p.BI[q] : 0;
    o.kr = static_cast<UInt128>(Int128{br} * (Int128{1} << 60));
    o.ki = static_cast<UInt128>((Int128{bi} + 1) * (Int128{1} << 60) - 1);
    o.start = j;
    o.idx = any ? p.idx[q] : -1;
    return o;
}

// The low and high words of a 128-bit value.
inline std::uint64_t lo64(UInt128 v) {
    return static_cast<std::uint64_t>(v);
}
inline std::uint64_t hi64(UInt128 v) {
    return static_cast<std::uint64_t>(v >> 64);
}
// Bits 60 ... 123 of v (the shift is written out: the processor's
// double-word shift takes longer than the three simple operations).
inline std::uint64_t bits60(UInt128 v) {
    return lo64(v) >> 60 | hi64(v) << 4;
}

// One iteration of orbit o at (ur, ui); nonzero when it does not complete.
inline std::uint64_t wide64_step(std::int64_t& ur, std::int64_t& ui, const Wide64Orbit& o) {
    const auto P = static_cast<UInt128>(Int128{ur} * ur);
    const auto Q = static_cast<UInt128>(Int128{ui} * ui);
    const std::uint64_t sr = bits60(P), si = bits60(Q);
    const std::uint64_t s = sr + si;
    // Escape: a square of 2^122 or more, or else sr + si >= 2^62.
    std::uint64_t bad = (hi64(P) | hi64(Q) | s >> 4) >> 58;
    const std::uint64_t d = sr + kThree62 - 3 * si;
    bad |= d - o.lo_r >= o.w_r ? 1 : 0;
    const auto fr = static_cast<std::int64_t>(d - o.c_r);
    std::int64_t fi = 0;
    bad |= __builtin_sub_overflow(static_cast<std::int64_t>(0 - 2 * s), fr, &fi) ? 1 : 0;
    const UInt128 y =
        static_cast<UInt128>(Int128{fr} * ur) + (static_cast<UInt128>(Int128{o.arai6} * ui) + o.kr);
    const UInt128 y2 =
        o.ki - (static_cast<UInt128>(Int128{fi} * ui) + static_cast<UInt128>(Int128{o.arai6} * ur));
    // y >> 60 fits when the high word of y lies within -2^59 ... 2^59 - 1.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 59;
    bad |= ((hi64(y) + kHalf) | (hi64(y2) + kHalf)) >> 60;
    ur = static_cast<std::int64_t>(bits60(y));
    ui = static_cast<std::int64_t>(bits60(y2));
    return bad;
}

}  // namespace

void row_lanes_wide64(const RowPrep& p, std::int32_t limit, std::int32_t* count) {
    Wide64Orbit o[kSide];
    std::int64_t ur[kSide], ui[kSide];
    int q = 0, live = 0;
    for (int k = 0; k < kSide; ++k) {
        o[k] = wide64_orbit(p, q, 0, ur[k], ui[k]);
        if (q < p.n) {
            ++q;
            ++live;
        }
    }
    const auto first_limit = [&] {
        std::int64_t m = INT64_MAX;
        for (const Wide64Orbit& e : o) {
            if (e.idx >= 0 && e.start + limit - 1 < m) {
                m = e.start + limit - 1;
            }
        }
        return m;
    };
    std::int64_t j_lim = first_limit();
    for (std::int64_t j = 0; live > 0; ++j) {
        std::uint64_t bad[kSide];
        std::uint64_t any = 0;
        for (int k = 0; k < kSide; ++k) {
            bad[k] = wide64_step(ur[k], ui[k], o[k]);
            any |= bad[k];
        }
        if (any == 0 && j != j_lim) {
            continue;
        }
        for (int k = 0; k < kSide; ++k) {
            if (o[k].idx < 0) {
                continue;
            }
            const auto done = static_cast<std::int32_t>(j - o[k].start + 1);
            if (bad[k] == 0 && done < limit) {
                continue;
            }
            count[o[k].idx] = bad[k] == 0 ? done : done - 1;
            o[k] = wide64_orbit(p, q, j + 1, ur[k], ui[k]);
            if (q < p.n) {
                ++q;
            } else {
                --live;
            }
        }
        j_lim = first_limit();
    }
}
