// The orbit test in 16-bit lanes, eight to a 128-bit vector: the kernel
// behind orbit_row_pairs (render/fast/orbit.h), which the page runs in
// WebAssembly's SIMD.
//
// The values an orbit carries from one iteration to the next fit into 16
// bits (render/fast/orbit_wide.h says why), so eight lanes share a vector
// where orbit_lanes.h puts four, and
// - each sum of two products, fr UR + 3 Im(a^2) UI and fi UI + 3 Im(a^2) UR,
//   is one multiply-add of 16-bit pairs into 32 bits (pmaddwd, WebAssembly's
//   i32x4.dot_i16x8_s), exact as in orbit;
// - the new point is packed back into 16 bits from those sums, with a test
//   of whether it fits, and its squares for the next escape test are formed
//   from them in 32 bits and packed with saturation: a square above 32767
//   escapes as well, so the test is whether sr + si, as 16 unsigned bits,
//   is below 16384.
//
// Every lane that goes on from an iteration holds a Re(a^2) in -16384 ...
// 16383 (pair_first and pair_first_b say why). With the squares sr and si in
// 0 ... 16383, s1 = si + Re(a^2) and s2 = sr - Re(a^2) then fit into 16
// bits, and so does h = sr - s1; fr = sr - 3 s1 = h - 2 s1 = 2 k + (h & 1)
// with k = (h sar 1) - s1, which fits exactly when k lies in -16384 ...
// 16383, that is when k + 16384 is not negative. k lies in -49149 ...
// 32767, and formed modulo 2^16 the test still holds: a k below -32768
// comes out as k + 65536, in 16387 ... 32767, and adding 16384 makes it
// negative. The same for fi = si - 3 s2. So no value of an iteration is
// formed wider than 16 bits but the sums of products and the squares.
//
// The lanes are filed after every iteration as in orbit_lanes.h (see there:
// the lanes going on move together in place, every lane of a pass has the
// same count, and only the counts worth handing back are listed), which
// suits orbits that mostly end after a step or two. The first pass sets up
// the orbits in the same lanes, with what a set-up needs of 32 bits in
// pairs of 32-bit vectors.
//
// The vector operations are the compiler's own vector code where it has
// them; the few it does not have are WebAssembly's instructions in the page
// and, elsewhere, plain loops over the lanes that compute the same, so that
// the kernel is tested natively as the page runs it. As orbit_lanes.h, all
// of it is in an unnamed namespace and includes nothing but plain types and
// intrinsics.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/fast/orbit.h"
#include "render/fast/orbit_lanes.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

constexpr int kPairWidth = 8;
constexpr int kPairSlots = kOrbitRowMax + kPairWidth;

using PairI16 = std::int16_t __attribute__((vector_size(16)));
using PairU16 = std::uint16_t __attribute__((vector_size(16)));
using PairI32 = std::int32_t __attribute__((vector_size(16)));
using PairU32 = std::uint32_t __attribute__((vector_size(16)));
using PairU8 = std::uint8_t __attribute__((vector_size(16)));

// Arithmetic that wraps, on unsigned lanes.
inline PairI16 pair_add(PairI16 a, PairI16 b) {
    return reinterpret_cast<PairI16>(reinterpret_cast<PairU16>(a) + reinterpret_cast<PairU16>(b));
}
inline PairI16 pair_sub(PairI16 a, PairI16 b) {
    return reinterpret_cast<PairI16>(reinterpret_cast<PairU16>(a) - reinterpret_cast<PairU16>(b));
}
inline PairI16 pair_mul(PairI16 a, PairI16 b) {
    return reinterpret_cast<PairI16>(reinterpret_cast<PairU16>(a) * reinterpret_cast<PairU16>(b));
}
inline PairI32 pair_add32(PairI32 a, PairI32 b) {
    return reinterpret_cast<PairI32>(reinterpret_cast<PairU32>(a) + reinterpret_cast<PairU32>(b));
}
inline PairI32 pair_sub32(PairI32 a, PairI32 b) {
    return reinterpret_cast<PairI32>(reinterpret_cast<PairU32>(a) - reinterpret_cast<PairU32>(b));
}

inline PairI16 pair_load(const std::int16_t* p) {
    PairI16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void pair_store(std::int16_t* p, PairI16 v) {
    std::memcpy(p, &v, sizeof v);
}

// Lanes 2 l and 2 l + 1 multiplied and added, into 32-bit lane l (the one
// sum that does not fit, 2 (-32768)^2, wraps).
inline PairI32 pair_madd(PairI16 a, PairI16 b) {
#if defined(__wasm_simd128__)
    return reinterpret_cast<PairI32>(
        wasm_i32x4_dot_i16x8(reinterpret_cast<v128_t>(a), reinterpret_cast<v128_t>(b)));
#else
    PairI32 r;
    for (int l = 0; l < kPairWidth / 2; ++l) {
        const std::int32_t p0 = std::int32_t{a[2 * l]} * b[2 * l];
        const std::int32_t p1 = std::int32_t{a[2 * l + 1]} * b[2 * l + 1];
        r[l] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p0) +
                                         static_cast<std::uint32_t>(p1));
    }
    return r;
#endif
}

// Lanes 0 ... 3 (lo) or 4 ... 7 (hi) of a and b, interleaved: the pairs
// that pair_madd multiplies.
inline PairI16 pair_lo(PairI16 a, PairI16 b) {
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
inline PairI16 pair_hi(PairI16 a, PairI16 b) {
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

// The 32-bit lanes of lo, then of hi, saturated to 16 bits.
inline PairI16 pair_narrow(PairI32 lo, PairI32 hi) {
#if defined(__wasm_simd128__)
    return reinterpret_cast<PairI16>(
        wasm_i16x8_narrow_i32x4(reinterpret_cast<v128_t>(lo), reinterpret_cast<v128_t>(hi)));
#else
    PairI16 r;
    for (int l = 0; l < kPairWidth; ++l) {
        const std::int32_t v = l < 4 ? lo[l] : hi[l - 4];
        r[l] = static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
    return r;
#endif
}

// Bit l set for every lane l that is -1 (the others are 0).
inline unsigned pair_mask(PairI16 m) {
#if defined(__wasm_simd128__)
    return static_cast<unsigned>(wasm_i16x8_bitmask(reinterpret_cast<v128_t>(m)));
#else
    unsigned bits = 0;
    for (int l = 0; l < kPairWidth; ++l) {
        bits |= static_cast<unsigned>(m[l] & 1) << l;
    }
    return bits;
#endif
}

// Bit l set for every lane l of a that is -1, bit 8 + l for every lane l
// of b (the others are 0).
inline unsigned pair_masks(PairI16 a, PairI16 b) {
#if defined(__wasm_simd128__)
    return static_cast<unsigned>(wasm_i8x16_bitmask(
        wasm_i8x16_narrow_i16x8(reinterpret_cast<v128_t>(a), reinterpret_cast<v128_t>(b))));
#else
    return pair_mask(a) | pair_mask(b) << kPairWidth;
#endif
}

// Bit l set for every byte l of the 16 at p that is 0.
inline unsigned pair_zeros(const std::uint8_t* p) {
    PairU8 v;
    std::memcpy(&v, p, sizeof v);
#if defined(__wasm_simd128__)
    return static_cast<unsigned>(
        wasm_i8x16_bitmask(wasm_i8x16_eq(reinterpret_cast<v128_t>(v), wasm_i8x16_splat(0))));
#else
    unsigned bits = 0;
    for (int l = 0; l < 16; ++l) {
        bits |= (v[l] == 0 ? 1u : 0u) << l;
    }
    return bits;
#endif
}

// Byte l of the result is byte ctl[l] of v.
inline PairI16 pair_shuffle(PairI16 v, PairU8 ctl) {
#if defined(__wasm_simd128__)
    return reinterpret_cast<PairI16>(
        wasm_i8x16_swizzle(reinterpret_cast<v128_t>(v), reinterpret_cast<v128_t>(ctl)));
#else
    const auto b = reinterpret_cast<PairU8>(v);
    PairU8 r;
    for (int l = 0; l < 16; ++l) {
        r[l] = b[ctl[l] & 15];
    }
    return reinterpret_cast<PairI16>(r);
#endif
}

// For every set of lanes (bit l for lane l), the byte shuffle that moves
// the lanes of the set to the front, in order.
struct PairPicks {
    alignas(16) std::uint8_t p[1 << kPairWidth][16];
};
constexpr PairPicks pair_picks() {
    PairPicks t{};
    for (int m = 0; m < (1 << kPairWidth); ++m) {
        int j = 0;
        for (int l = 0; l < kPairWidth; ++l) {
            if ((m >> l & 1) != 0) {
                t.p[m][2 * j] = static_cast<std::uint8_t>(2 * l);
                t.p[m][2 * j + 1] = static_cast<std::uint8_t>(2 * l + 1);
                ++j;
            }
        }
    }
    return t;
}
constexpr PairPicks kPairPicks = pair_picks();

inline PairU8 pair_pick(unsigned m) {
    PairU8 c;
    std::memcpy(&c, kPairPicks.p[m], sizeof c);
    return c;
}

// The orbits going on, one lane each: the point and its squares, and what
// the lane keeps of a.
struct PairBuffer {
    alignas(16) std::int16_t UR[kPairSlots];
    alignas(16) std::int16_t UI[kPairSlots];
    alignas(16) std::int16_t sr[kPairSlots];     // UR^2 sar 12
    alignas(16) std::int16_t si[kPairSlots];     // UI^2 sar 12
    alignas(16) std::int16_t ARAI6[kPairSlots];  // 3 Im(a^2)
    alignas(16) std::int16_t ar2[kPairSlots];    // Re(a^2), in -16384 ... 16383
    alignas(16) std::int16_t idx[kPairSlots];    // which sample of the row
};

struct PairWork {
    PairBuffer b;
    // The samples that have ended with a count worth handing back, and
    // those counts.
    alignas(16) std::int16_t end_idx[kPairSlots];
    alignas(16) std::int16_t end_it[kPairSlots];
};

// b with 32768 added, in 32-bit lanes: the new point fits when its sum has
// nothing above bit 15.
struct PairRow {
    PairI32 br_b, bi_b;
};

// One point of every lane.
struct PairPoint {
    PairI16 ur, ui;
    PairI16 sr, si;  // the squares, rescaled (at most 32767: a larger one escapes as well)
};

// -1 in the lanes whose point passes the escape test (|u| < 2): the sum of
// its squares, each in 0 ... 32767, below 16384, with neither of its top
// two bits set. (Shifts rather than a comparison, which the compiler would
// turn into an unsigned one, four instructions in the browser.)
inline PairI16 pair_inside(const PairPoint& u) {
    const PairI16 s = pair_add(u.sr, u.si);
    return ~((s | pair_add(s, s)) >> 15);
}

// The squares of lanes 0-3 (lo) and 4-7 (hi), exact in 32 bits, rescaled
// into 16 bits.
inline PairI16 pair_squares(PairI32 lo, PairI32 hi) {
    const auto sq = [](PairI32 v) {
        return reinterpret_cast<PairI32>(reinterpret_cast<PairU32>(v) *
                                         reinterpret_cast<PairU32>(v)) >>
               kLaneShift;
    };
    return pair_narrow(sq(lo), sq(hi));
}

// The new point of an iteration from fr and fi: UT = BR + (fr UR + 3 Im(a^2)
// UI) sar 12 and UN = BI - (fi UI + 3 Im(a^2) UR) sar 12, each sum of two
// products one multiply-add. Into to, with its squares; nonzero in the
// lanes where UT or UN does not fit.
inline PairI16 pair_point(const PairPoint& u, PairI16 fr, PairI16 fi, PairI16 arai6,
                          const PairRow& r, PairPoint& to) {
    // Lanes 0-3 in lo, 4-7 in hi, with 32768 added; both sums multiply the
    // pairs (UR, UI).
    const PairI16 u_lo = pair_lo(u.ur, u.ui);
    const PairI16 u_hi = pair_hi(u.ur, u.ui);
    const PairI32 t_lo = pair_add32(r.br_b, pair_madd(pair_lo(fr, arai6), u_lo) >> kLaneShift);
    const PairI32 t_hi = pair_add32(r.br_b, pair_madd(pair_hi(fr, arai6), u_hi) >> kLaneShift);
    const PairI32 n_lo = pair_sub32(r.bi_b, pair_madd(pair_lo(arai6, fi), u_lo) >> kLaneShift);
    const PairI32 n_hi = pair_sub32(r.bi_b, pair_madd(pair_hi(arai6, fi), u_hi) >> kLaneShift);
    // Nonzero where UT or UN does not fit: something above bit 15.
    const PairI16 over =
        pair_narrow(reinterpret_cast<PairI32>(reinterpret_cast<PairU32>(t_lo | n_lo) >> 16),
                    reinterpret_cast<PairI32>(reinterpret_cast<PairU32>(t_hi | n_hi) >> 16));
    // UT and UN themselves, exact in 32 bits where they fit.
    const PairI32 k32768 = PairI32{} + 32768;
    const PairI32 ut_lo = pair_sub32(t_lo, k32768), ut_hi = pair_sub32(t_hi, k32768);
    const PairI32 un_lo = pair_sub32(n_lo, k32768), un_hi = pair_sub32(n_hi, k32768);
    to.ur = pair_narrow(ut_lo, ut_hi);
    to.ui = pair_narrow(un_lo, un_hi);
    to.sr = pair_squares(ut_lo, ut_hi);
    to.si = pair_squares(un_lo, un_hi);
    return over;
}

// One iteration of orbit for points u that have passed the escape test,
// with a Re(a^2) in -16384 ... 16383: the new point into to, and -1 in the
// lanes where every value fits.
inline PairI16 pair_step(const PairPoint& u, PairI16 arai6, PairI16 ar2, const PairRow& r,
                         PairPoint& to) {
    // fr = sr - 3 s1 and fi = si - 3 s2, each exact modulo 2^16, and k of
    // each (see the top of this file).
    const PairI16 s1 = pair_add(u.si, ar2);
    const PairI16 s2 = pair_sub(u.sr, ar2);
    const PairI16 hr = pair_sub(u.sr, s1);
    const PairI16 hi = pair_sub(u.si, s2);
    const PairI16 kr = pair_sub(hr >> 1, s1);
    const PairI16 ki = pair_sub(hi >> 1, s2);
    const PairI16 fr = pair_sub(pair_sub(hr, s1), s1);
    const PairI16 fi = pair_sub(pair_sub(hi, s2), s2);
    // Negative where fr or fi does not fit: k + 16384 leaves 0 ... 32767.
    const PairI16 k16384 = PairI16{} + 16384;
    const PairI16 wide = pair_add(kr, k16384) | pair_add(ki, k16384);
    return (pair_point(u, fr, fi, arai6, r, to) | (wide >> 15)) == 0;
}

// The counts of a row so far, kept apart from the arrays.
struct PairTally {
    int n_next = 0;  // lanes going on into the next pass
    int ended = 0;   // entries of end_idx and end_it
    int tested = 0;
    std::uint64_t iter_sum = 0;
};

// File the lanes of one vector after iteration P, as lane_file does: the
// lanes in go_on go on at position n_next; of the other valid lanes, which
// end, the ones in the list when list is set, with count. fits holds the
// lanes that completed iteration P. stay: the vector was read from n_next,
// so that lanes which all go on have their fixed values there.
inline void pair_file(PairWork& w, PairTally& t, unsigned go_on, unsigned valid, unsigned fits,
                      bool list, bool stay, PairI16 count, const PairPoint& u, PairI16 arai6,
                      PairI16 ar2, PairI16 idx) {
    t.iter_sum += static_cast<unsigned>(__builtin_popcount(fits & valid));
    PairBuffer& b = w.b;
    if (go_on == (1u << kPairWidth) - 1 && stay) {
        pair_store(b.UR + t.n_next, u.ur);
        pair_store(b.UI + t.n_next, u.ui);
        pair_store(b.sr + t.n_next, u.sr);
        pair_store(b.si + t.n_next, u.si);
        t.n_next += kPairWidth;
    } else if (go_on != 0) {
        const PairU8 go = pair_pick(go_on);
        pair_store(b.UR + t.n_next, pair_shuffle(u.ur, go));
        pair_store(b.UI + t.n_next, pair_shuffle(u.ui, go));
        pair_store(b.sr + t.n_next, pair_shuffle(u.sr, go));
        pair_store(b.si + t.n_next, pair_shuffle(u.si, go));
        pair_store(b.ARAI6 + t.n_next, pair_shuffle(arai6, go));
        pair_store(b.ar2 + t.n_next, pair_shuffle(ar2, go));
        pair_store(b.idx + t.n_next, pair_shuffle(idx, go));
        t.n_next += __builtin_popcount(go_on);
    }
    const unsigned ends = valid & ~go_on;
    if (list && ends != 0) {
        const PairU8 end = pair_pick(ends);
        pair_store(w.end_idx + t.ended, pair_shuffle(idx, end));
        pair_store(w.end_it + t.ended, pair_shuffle(count, end));
        t.ended += __builtin_popcount(ends);
    }
}

// After iteration P of the lanes whose values fit (fits), with the new
// points u: the lanes that go on (none after the last iteration the limit
// allows), and what each lane has completed.
inline PairI16 pair_after(PairI16 fits, const PairPoint& u, std::int16_t p, bool last,
                          PairI16& goon) {
    // A mask rather than a branch: the squares are needed for the buffer
    // anyway, and are then formed once.
    const PairI16 more = last ? PairI16{} : ~PairI16{};
    goon = fits & pair_inside(u) & more;
    return pair_sub(PairI16{} + static_cast<std::int16_t>(p - 1), fits);  // a set mask is -1
}

// The numbers of the tested samples of row in, moved together into the
// buffer's idx (where the lanes going on then take their places), so that
// the hidden ones take no lanes; returns how many.
inline int pair_tested(PairWork& w, const OrbitRowIn& in) {
    PairI16 lane;
    for (int l = 0; l < kPairWidth; ++l) {
        lane[l] = static_cast<std::int16_t>(l);
    }
    int nt = 0;
    const auto take = [&](int k, unsigned valid) {
        if (valid != 0) {
            pair_store(w.b.idx + nt,
                       pair_shuffle(pair_add(lane, PairI16{} + static_cast<std::int16_t>(k)),
                                    pair_pick(valid)));
            nt += __builtin_popcount(valid);
        }
    };
    int k = 0;
    // Sixteen flags at a time while the row has them.
    for (; k + 2 * kPairWidth <= in.n; k += 2 * kPairWidth) {
        const unsigned valid = pair_zeros(in.skip + k);
        take(k, valid & 0xFFu);
        take(k + kPairWidth, valid >> kPairWidth);
    }
    for (; k < in.n; k += kPairWidth) {
        const int total = in.n - k < kPairWidth ? in.n - k : kPairWidth;
        unsigned valid = 0;
        for (int l = 0; l < total; ++l) {
            valid |= (in.skip[k + l] == 0 ? 1u : 0u) << l;
        }
        take(k, valid);
    }
    // The lanes past the last tested sample read something defined.
    pair_store(w.b.idx + nt, PairI16{});
    return nt;
}

// The first pass for orbits that start at -a or at +a (plus), which have the
// same squares: the set-up of orbit, the escape test of the start point and
// the first iteration, in 16-bit lanes.
// AR^2 and 3 AR AI are formed exactly in 32 bits, as multiply-adds of (AR,
// 0) with itself and with 3 AI (which fits into 16 bits wherever the start
// point passes the escape test, |AI| < 8192). For a start point that passes,
// also |AR| < 8192, and with AR^2 = 4096 sr + ra and AI^2 = 4096 si + ri
// - Re(a^2) = (AR^2 - AI^2) sar 12 = sr - si - d, d = 1 where ra < ri and 0
//   elsewhere: within -16384 ... 16383, so it fits, and ra is the low 12
//   bits of the 16-bit product AR AR;
// - fr = sr - 3 (si + Re(a^2)) = 3 d - 2 sr and fi = si - 3 (sr - Re(a^2)) =
//   -2 si - 3 d, which fit (si is at most 16380 for |AI| < 8192).
inline void pair_first(PairWork& w, PairTally& t, const OrbitRowIn& in, const PairRow& r, bool plus,
                       bool last) {
    const int nt = pair_tested(w, in);
    t.tested += nt;
    t.n_next = 0;
    const bool list = lane_list(in, 1);
    const std::int32_t AI = in.AI;
    const std::int32_t ai2 = AI * AI;
    // Every start point escapes from |AI| >= 8192 on, when si is 16384 or more.
    const auto si0 =
        static_cast<std::int16_t>(ai2 >> kLaneShift < 16384 ? ai2 >> kLaneShift : 16384);
    const auto ui_start = static_cast<std::int16_t>(plus ? AI : -AI);
    const PairI16 ui0 = PairI16{} + ui_start;
    const PairI16 si = PairI16{} + si0;
    const PairI16 ai3 = PairI16{} + static_cast<std::int16_t>(3 * AI);
    const PairI16 ri = PairI16{} + static_cast<std::int16_t>(ai2 & 4095);
    const PairI16 fi0 = PairI16{} + static_cast<std::int16_t>(-2 * si0);
    const PairI16 xbeg = PairI16{} + in.XBEG;
    const PairI16 xstep = PairI16{} + in.XSTEP;
    const PairI32 k32768 = PairI32{} + 32768;
    for (int k = 0; k < nt; k += kPairWidth) {
        const PairI16 idx = pair_load(w.b.idx + k);
        // Re a of each sample in 16-bit arithmetic.
        const PairI16 a = pair_add(xbeg, pair_mul(idx, xstep));
        const PairI16 a_lo = pair_lo(a, PairI16{});
        const PairI16 a_hi = pair_hi(a, PairI16{});
        PairPoint u;
        u.ur = plus ? a : pair_sub(PairI16{}, a);
        u.ui = ui0;
        u.sr =
            pair_narrow(pair_madd(a_lo, a_lo) >> kLaneShift, pair_madd(a_hi, a_hi) >> kLaneShift);
        u.si = si;
        // 3 Im(a^2) = (3 AR AI) sar 11, and whether it fits.
        const PairI32 arai6_lo = pair_madd(a_lo, ai3) >> 11;
        const PairI32 arai6_hi = pair_madd(a_hi, ai3) >> 11;
        const PairI16 arai6 = pair_narrow(arai6_lo, arai6_hi);
        const PairI16 setup =
            pair_narrow(reinterpret_cast<PairI32>(
                            reinterpret_cast<PairU32>(pair_add32(arai6_lo, k32768)) >> 16),
                        reinterpret_cast<PairI32>(
                            reinterpret_cast<PairU32>(pair_add32(arai6_hi, k32768)) >> 16)) == 0;
        // -1 where d is 1: ra - ri, both in 0 ... 4095, is negative.
        const PairI16 d = pair_sub(pair_mul(a, a) & 4095, ri) >> 15;
        const PairI16 ar2 = pair_add(pair_sub(u.sr, si), d);
        const PairI16 d3 = d & 3;
        const PairI16 fr = pair_sub(d3, pair_add(u.sr, u.sr));
        const PairI16 fi = pair_sub(fi0, d3);
        PairPoint to;
        const PairI16 fits = setup & pair_inside(u) & (pair_point(u, fr, fi, arai6, r, to) == 0);
        PairI16 goon;
        const PairI16 count = pair_after(fits, to, 1, last, goon);
        const int n = nt - k < kPairWidth ? nt - k : kPairWidth;
        const unsigned valid = (1u << n) - 1;
        const unsigned m = pair_masks(goon, fits);
        pair_file(w, t, m & valid, valid, m >> kPairWidth, list, false, count, to, arai6, ar2, idx);
    }
}

// The first pass for orbits that start at b, which is the same for every
// sample of the row: the escape test of the start point is one for the
// row, and a is any 16-bit value. 3 Im(a^2) = (6 AR AI) sar 12 is formed
// from the exact product p = AR AI, which fits into 32 bits where 6 p may
// not: with p = 2048 q + r, 0 <= r < 2048, it is 3 q + (3 r) sar 11.
// Re(a^2) is (AR^2 - AI^2) sar 12, exact in 32 bits. fr = D - 3 Re(a^2) and
// fi = E + 3 Re(a^2), with D = sr - 3 si and E = si - 3 sr of the start
// point, fit exactly when Re(a^2) lies in a window of the row, which lies
// within -16383 ... 16383 (as sr and si do within 0 ... 16383); so one test
// of Re(a^2) against it covers Re(a^2) itself and both factors.
inline void pair_first_b(PairWork& w, PairTally& t, const OrbitRowIn& in, const PairRow& r,
                         bool last) {
    const int nt = pair_tested(w, in);
    t.tested += nt;
    t.n_next = 0;
    const bool list = lane_list(in, 1);
    const std::int32_t AI = in.AI, BR = in.BR, BI = in.BI;
    const std::int32_t sr0 = (BR * BR) >> kLaneShift, si0 = (BI * BI) >> kLaneShift;
    // The window of Re(a^2): 3 Re(a^2) within D - 32767 ... D + 32768 and
    // -32768 - E ... 32767 - E.
    const std::int32_t D = sr0 - 3 * si0, E = si0 - 3 * sr0;
    const auto floor3 = [](std::int32_t v) { return v >= 0 ? v / 3 : -((2 - v) / 3); };
    const auto ceil3 = [&](std::int32_t v) { return -floor3(-v); };
    const std::int32_t lo_r = ceil3(D - 32767), lo_i = ceil3(-32768 - E);
    const std::int32_t hi_r = floor3(D + 32768), hi_i = floor3(32767 - E);
    const std::int32_t lo = lo_r > lo_i ? lo_r : lo_i;
    const std::int32_t hi = hi_r < hi_i ? hi_r : hi_i;
    // A start point that escapes gives every sample 0, as a failed set-up.
    const PairI16 start = sr0 + si0 < 16384 ? ~PairI16{} : PairI16{};
    const PairPoint u{PairI16{} + static_cast<std::int16_t>(BR),
                      PairI16{} + static_cast<std::int16_t>(BI),
                      PairI16{} + static_cast<std::int16_t>(sr0 < 32767 ? sr0 : 32767),
                      PairI16{} + static_cast<std::int16_t>(si0 < 32767 ? si0 : 32767)};
    const PairI16 ai = PairI16{} + in.AI;
    const PairI16 d = PairI16{} + static_cast<std::int16_t>(D);
    const PairI16 e = PairI16{} + static_cast<std::int16_t>(E);
    const PairI32 ai2 = PairI32{} + AI * AI;
    const PairI32 k32768 = PairI32{} + 32768;
    const PairI16 xbeg = PairI16{} + in.XBEG;
    const PairI16 xstep = PairI16{} + in.XSTEP;
    const auto arai6_of = [](PairI32 p) {
        const PairI32 q = p >> 11;
        const PairI32 r3 = (p & 2047) * 3;
        return pair_add32(q * 3, r3 >> 11);
    };
    for (int k = 0; k < nt; k += kPairWidth) {
        const PairI16 idx = pair_load(w.b.idx + k);
        const PairI16 a = pair_add(xbeg, pair_mul(idx, xstep));
        const PairI16 a_lo = pair_lo(a, PairI16{});
        const PairI16 a_hi = pair_hi(a, PairI16{});
        const PairI32 arai6_lo = arai6_of(pair_madd(a_lo, ai));
        const PairI32 arai6_hi = arai6_of(pair_madd(a_hi, ai));
        const PairI32 ar2_lo = pair_sub32(pair_madd(a_lo, a_lo), ai2) >> kLaneShift;
        const PairI32 ar2_hi = pair_sub32(pair_madd(a_hi, a_hi), ai2) >> kLaneShift;
        const auto ok = [&](PairI32 arai6_32, PairI32 ar2_32) {
            const PairI32 fits6 =
                (reinterpret_cast<PairU32>(pair_add32(arai6_32, k32768)) >> 16) == 0;
            return fits6 & (ar2_32 >= lo) & (ar2_32 <= hi);
        };
        const PairI16 setup = start & pair_narrow(ok(arai6_lo, ar2_lo), ok(arai6_hi, ar2_hi));
        const PairI16 arai6 = pair_narrow(arai6_lo, arai6_hi);
        const PairI16 ar2 = pair_narrow(ar2_lo, ar2_hi);
        const PairI16 ar2_3 = pair_add(pair_add(ar2, ar2), ar2);
        PairPoint to;
        const PairI16 fits =
            setup & (pair_point(u, pair_sub(d, ar2_3), pair_add(e, ar2_3), arai6, r, to) == 0);
        PairI16 goon;
        const PairI16 count = pair_after(fits, to, 1, last, goon);
        const int n = nt - k < kPairWidth ? nt - k : kPairWidth;
        const unsigned valid = (1u << n) - 1;
        const unsigned m = pair_masks(goon, fits);
        pair_file(w, t, m & valid, valid, m >> kPairWidth, list, false, count, to, arai6, ar2, idx);
    }
}

// Iteration P over the lanes in the buffer. A vector is read before anything
// is stored at or below it, and what is stored for it ends within it.
inline void pair_pass(PairWork& w, PairTally& tally, const OrbitRowIn& in, const PairRow& r,
                      std::int16_t p, bool last) {
    PairBuffer& b = w.b;
    const bool list = lane_list(in, p);
    PairTally t = tally;
    const int total = t.n_next;
    t.n_next = 0;
    for (int k = 0; k < total; k += kPairWidth) {
        const PairPoint u{pair_load(b.UR + k), pair_load(b.UI + k), pair_load(b.sr + k),
                          pair_load(b.si + k)};
        const PairI16 arai6 = pair_load(b.ARAI6 + k);
        const PairI16 ar2 = pair_load(b.ar2 + k);
        PairPoint to;
        const PairI16 fits = pair_step(u, arai6, ar2, r, to);
        PairI16 goon;
        const PairI16 count = pair_after(fits, to, p, last, goon);
        const int n = total - k < kPairWidth ? total - k : kPairWidth;
        const unsigned valid = (1u << n) - 1;
        const unsigned m = pair_masks(goon, fits);
        pair_file(w, t, m & valid, valid, m >> kPairWidth, list, t.n_next == k, count, to, arai6,
                  ar2, pair_load(b.idx + k));
    }
    tally = t;
}

// orbit for the samples of row in, as orbit_row hands them back. The
// first passes here take rows along Re a; a row along any other parameter
// goes to the 32-bit lanes of orbit_lanes.h (as wide again, half as many
// to a vector).
inline void orbit_pairs(const OrbitRowIn& in, OrbitRowOut& out) {
    if (in.ai_step != 0 || lane_vary_b(in)) {
        orbit_lanes(in, out);
        return;
    }
    PairWork w;
    PairTally t;
    const PairRow r{PairI32{} + (std::int32_t{in.BR} + 32768),
                    PairI32{} + (std::int32_t{in.BI} + 32768)};
    // The limit test follows each iteration, so at least one is run; the
    // point of the last one is never tested.
    const std::int32_t limit = in.ITERMAX > 1 ? in.ITERMAX : 1;
    if (in.start == OrbitStart::FromB) {
        pair_first_b(w, t, in, r, limit == 1);
    } else {
        pair_first(w, t, in, r, in.start == OrbitStart::PlusA, limit == 1);
    }
    std::int16_t p = 1;  // iterations done by the lanes going on
    while (t.n_next > 0) {
        ++p;
        pair_pass(w, t, in, r, p, p == limit);
    }
    out.tested = t.tested;
    out.iter_sum = t.iter_sum;
    for (std::uint64_t& word : out.kept) {
        word = 0;
    }
    const auto keep = [&](std::int32_t i, std::int32_t c) {
        if (c >= in.keep_min && c <= in.keep_max) {
            out.kept[i >> 6] |= std::uint64_t{1} << (i & 63);
            out.it[i] = static_cast<std::int16_t>(c);
        }
    };
    for (int k = 0; k < t.ended; ++k) {
        keep(w.end_idx[k], w.end_it[k]);
    }
}

}  // namespace
