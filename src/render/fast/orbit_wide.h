// The orbit test in 16-bit lanes, sixteen to an AVX2 register: the kernel
// behind orbit_row_wide (render/fast/orbit.h). Only orbit_avx2.cpp, built
// for AVX2, includes it.
//
// Every value that goes on from one iteration to the next fits into 16
// bits: the point, 3 Im(a^2), and what a lane needs of Re(a^2). So the
// lanes hold them in 16 bits, twice as many to a register as orbit_lanes.h
// holds, and form
// - the squares of the escape test with one multiply-high each: for |u| <
//   8192, (4u)^2 / 65536 is u^2 sar 12 exactly, and a larger |u| escapes;
// - each sum of two products, fr UR + 3 Im(a^2) UI and fi UI + 3 Im(a^2) UR,
//   with one multiply-add of 16-bit pairs into 32 bits, exact as in orbit;
// - the new point, rescaled, packed back into 16 bits.
// Every value that orbit checks against the 16-bit range is checked here
// too, exactly:
// - fr = sr - 3 si - 3 Re(a^2): with sr and si in 0 ... 16383, D = sr - 3 si
//   lies in -49149 ... 16383, a range of fewer than 65536 values, so D is
//   exact modulo 2^16, and fr fits exactly when D lies in a window that
//   depends on the lane's Re(a^2) alone: one offset and one unsigned
//   saturating subtraction per iteration test it (kept per lane: rc, rw).
//   The same for fi = si - 3 sr + 3 Re(a^2) (ic, iw).
// - the new point: formed in 32 bits with 32768 added, it fits when the
//   result has nothing above bit 15.
//
// The first two passes (the set-up and the first two iterations) run in the
// 32-bit lanes of orbit_lanes.h, which form 3 Im(a^2) and Re(a^2) from
// products too wide for 16 bits, and where most orbits of the presets end.
// The orbits still going are then carried over into 16-bit lanes, which
// keep them in registers until they end, each with a count of its own: a
// lane whose orbit ends takes the next waiting one. Filing the lanes after
// every iteration, as orbit_lanes.h does, would cost as much as the
// iteration itself here.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "render/fast/orbit.h"
#include "render/fast/orbit_lanes.h"

namespace {

constexpr int kWideWidth = 16;
constexpr int kWideSlots = kLaneMax + kWideWidth;

// D = sr - 3 si (or si - 3 sr) for sr, si in 0 ... 16383.
constexpr std::int32_t kWideDMin = -49149, kWideDMax = 16383;

// The orbits waiting for a lane, one entry each, 16 to spare at the end.
struct WideBuffer {
    alignas(32) std::int16_t UR[kWideSlots];
    alignas(32) std::int16_t UI[kWideSlots];
    alignas(32) std::int16_t ARAI6[kWideSlots];  // 3 Im(a^2)
    alignas(32) std::int16_t a3[kWideSlots];     // 3 Re(a^2) modulo 2^16
    // fr fits when (D + rc) modulo 2^16 <= rw (unsigned), fi when (E + ic)
    // modulo 2^16 <= iw.
    alignas(32) std::int16_t rc[kWideSlots];
    alignas(32) std::int16_t rw[kWideSlots];
    alignas(32) std::int16_t ic[kWideSlots];
    alignas(32) std::int16_t iw[kWideSlots];
    alignas(32) std::int16_t idx[kWideSlots];
};

// The waiting orbits, and the samples whose orbits have ended with their counts.
struct WideWork {
    WideBuffer b;
    alignas(32) std::int16_t end_idx[kWideSlots];
    alignas(32) std::int16_t end_it[kWideSlots];
};

// For every set of 8 lanes (bit l for lane l), the byte shuffle that moves
// the 16-bit lanes of the set to the front of 128 bits.
struct WidePicks {
    alignas(16) std::uint8_t p[256][16];
};
constexpr WidePicks wide_picks() {
    WidePicks t{};
    for (int m = 0; m < 256; ++m) {
        int j = 0;
        for (int l = 0; l < 8; ++l) {
            if ((m >> l & 1) != 0) {
                t.p[m][2 * j] = static_cast<std::uint8_t>(2 * l);
                t.p[m][2 * j + 1] = static_cast<std::uint8_t>(2 * l + 1);
                ++j;
            }
        }
        for (; j < 8; ++j) {
            t.p[m][2 * j] = t.p[m][2 * j + 1] = 0x80;  // zero
        }
    }
    return t;
}
constexpr WidePicks kWidePicks = wide_picks();

// The lanes of a set of 16 moved to the front, in two halves: the first
// n_lo go to the front of the low 128 bits, the others to the front of the
// high 128 bits.
struct WidePick {
    __m256i ctl;
    int n_lo, n;
};
inline WidePick wide_pick(unsigned m) {
    const unsigned lo = m & 0xFFu, hi = m >> 8;
    const __m128i c_lo = _mm_load_si128(reinterpret_cast<const __m128i*>(kWidePicks.p[lo]));
    const __m128i c_hi = _mm_load_si128(reinterpret_cast<const __m128i*>(kWidePicks.p[hi]));
    const int n_lo = __builtin_popcount(lo);
    return {_mm256_inserti128_si256(_mm256_castsi128_si256(c_lo), c_hi, 1), n_lo,
            n_lo + __builtin_popcount(hi)};
}
// Store the picked lanes of v at to: 16 lanes are written, the picked ones first.
inline void wide_put(std::int16_t* to, __m256i v, const WidePick& p) {
    const __m256i s = _mm256_shuffle_epi8(v, p.ctl);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + p.n_lo), _mm256_extracti128_si256(s, 1));
}

inline void wide_storeu(std::int16_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The constants of one row: b in 32-bit lanes with 32768 added, and the
// iteration limit.
struct WideRow {
    __m256i br_b, bi_b, limit;
};

// Sixteen orbits going on in registers, each with its own count: the point,
// its two squares (rescaled), and what the lane keeps of a (see WideBuffer).
// cnt is the iterations completed; alive is -1 in the lanes that hold an
// orbit, 0 in those left empty once every sample of the row has a lane.
struct WideLanes {
    __m256i ur, ui, sr, si, arai6, a3, rc, rw, ic, iw, idx, cnt, alive;
};

// The squares of the escape test for |UR|, |UI| below 8192 ((4u)^2 / 65536
// is u^2 sar 12), and nonzero where the point fails it (|u| >= 2): |UR| or
// |UI| at least 8192 (biased by 8192, one of them is at least 16384), or the
// sum of the squares, then exact and below 32768, at least 16384.
inline __m256i wide_squares(__m256i ur, __m256i ui, __m256i& sr, __m256i& si) {
    const __m256i ur4 = _mm256_slli_epi16(ur, 2);
    const __m256i ui4 = _mm256_slli_epi16(ui, 2);
    sr = _mm256_mulhi_epi16(ur4, ur4);
    si = _mm256_mulhi_epi16(ui4, ui4);
    const __m256i k8192 = _mm256_set1_epi16(8192);
    const __m256i big = _mm256_or_si256(_mm256_add_epi16(ur, k8192), _mm256_add_epi16(ui, k8192));
    return _mm256_and_si256(_mm256_or_si256(_mm256_add_epi16(sr, si), big),
                            _mm256_set1_epi16(-16384));
}

// One iteration of every lane, whose point has passed the escape test; -1
// in the lanes that end with it (their count in cnt), among the alive ones.
inline __m256i wide_step(WideLanes& v, const WideRow& r) {
    const __m256i sr = v.sr, si = v.si, ur = v.ur, ui = v.ui;
    const __m256i d = _mm256_sub_epi16(sr, _mm256_add_epi16(si, _mm256_add_epi16(si, si)));
    const __m256i e = _mm256_sub_epi16(si, _mm256_add_epi16(sr, _mm256_add_epi16(sr, sr)));
    const __m256i fr = _mm256_sub_epi16(d, v.a3);
    const __m256i fi = _mm256_add_epi16(e, v.a3);
    const __m256i zf = _mm256_or_si256(_mm256_subs_epu16(_mm256_add_epi16(d, v.rc), v.rw),
                                       _mm256_subs_epu16(_mm256_add_epi16(e, v.ic), v.iw));
    // fr UR + 3 Im(a^2) UI and fi UI + 3 Im(a^2) UR, lanes 0-3 and 8-11 in
    // lo, 4-7 and 12-15 in hi; packing puts them back in order.
    const __m256i pr_lo =
        _mm256_madd_epi16(_mm256_unpacklo_epi16(fr, v.arai6), _mm256_unpacklo_epi16(ur, ui));
    const __m256i pr_hi =
        _mm256_madd_epi16(_mm256_unpackhi_epi16(fr, v.arai6), _mm256_unpackhi_epi16(ur, ui));
    const __m256i pi_lo =
        _mm256_madd_epi16(_mm256_unpacklo_epi16(fi, v.arai6), _mm256_unpacklo_epi16(ui, ur));
    const __m256i pi_hi =
        _mm256_madd_epi16(_mm256_unpackhi_epi16(fi, v.arai6), _mm256_unpackhi_epi16(ui, ur));
    // UT = BR + (...) sar 12 and UN = BI - (...) sar 12, both + 32768: they
    // fit when nothing is left above bit 15.
    const __m256i t_lo = _mm256_add_epi32(r.br_b, _mm256_srai_epi32(pr_lo, kLaneShift));
    const __m256i t_hi = _mm256_add_epi32(r.br_b, _mm256_srai_epi32(pr_hi, kLaneShift));
    const __m256i n_lo = _mm256_sub_epi32(r.bi_b, _mm256_srai_epi32(pi_lo, kLaneShift));
    const __m256i n_hi = _mm256_sub_epi32(r.bi_b, _mm256_srai_epi32(pi_hi, kLaneShift));
    const __m256i over = _mm256_packus_epi32(_mm256_srli_epi32(_mm256_or_si256(t_lo, n_lo), 16),
                                             _mm256_srli_epi32(_mm256_or_si256(t_hi, n_hi), 16));
    const __m256i flip = _mm256_set1_epi16(-32768);
    v.ur = _mm256_xor_si256(_mm256_packus_epi32(t_lo, t_hi), flip);
    v.ui = _mm256_xor_si256(_mm256_packus_epi32(n_lo, n_hi), flip);
    const __m256i z = _mm256_or_si256(zf, over);
    const __m256i zero = _mm256_setzero_si256();
    // A lane whose values fit has completed one more (a set mask is -1).
    v.cnt = _mm256_sub_epi16(v.cnt, _mm256_cmpeq_epi16(z, zero));
    // The escape test that the next iteration begins with, and the limit.
    const __m256i out = wide_squares(v.ur, v.ui, v.sr, v.si);
    const __m256i go = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_or_si256(z, out), zero),
                                        _mm256_cmpgt_epi16(r.limit, v.cnt));
    return _mm256_andnot_si256(go, v.alive);
}

// Bit l of a set of lanes from a mask that is -1 or 0 in each.
inline unsigned wide_bits(__m256i m) {
    const auto b = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(m, m)));
    return (b & 0xFFu) | (b >> 8 & 0xFF00u);
}
// -1 in the lanes of the set m, 0 elsewhere.
inline __m256i wide_lanes(unsigned m) {
    const __m256i bit = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
                                          8192, 16384, -32768);
    return _mm256_cmpeq_epi16(
        _mm256_and_si256(_mm256_set1_epi16(static_cast<std::int16_t>(m)), bit), bit);
}

// For every set of 8 lanes (bit l for lane l), the byte shuffle that puts
// the first 16-bit lanes of 128 bits, in order, into the lanes of the set.
constexpr WidePicks wide_spreads() {
    WidePicks t{};
    for (int m = 0; m < 256; ++m) {
        int j = 0;
        for (int l = 0; l < 8; ++l) {
            if ((m >> l & 1) != 0) {
                t.p[m][2 * l] = static_cast<std::uint8_t>(2 * j);
                t.p[m][2 * l + 1] = static_cast<std::uint8_t>(2 * j + 1);
                ++j;
            } else {
                t.p[m][2 * l] = t.p[m][2 * l + 1] = 0x80;
            }
        }
    }
    return t;
}
constexpr WidePicks kWideSpreads = wide_spreads();

// The samples waiting for a lane (the buffer, from position q on) put into
// the lanes of the set m: as many as there are, in order; the lanes of m
// left over are emptied.
inline void wide_refill(WideLanes& v, unsigned m, const WideBuffer& b, int& q, int n,
                        std::int16_t cnt) {
    if (__builtin_popcount(m) > n - q) {
        unsigned take = 0;
        for (unsigned rest = m; rest != 0 && __builtin_popcount(take) < n - q; rest &= rest - 1) {
            take |= rest & (0u - rest);
        }
        v.alive = _mm256_andnot_si256(wide_lanes(m & ~take), v.alive);
        m = take;
    }
    if (m == 0) {
        return;
    }
    const unsigned lo = m & 0xFFu, hi = m >> 8;
    const int n_lo = __builtin_popcount(lo);
    const __m256i ctl = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(kWideSpreads.p[lo]))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(kWideSpreads.p[hi])), 1);
    const __m256i into = wide_lanes(m);
    const auto fill = [&](__m256i& x, const std::int16_t* from) {
        const __m256i src = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + q))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + q + n_lo)), 1);
        x = _mm256_blendv_epi8(x, _mm256_shuffle_epi8(src, ctl), into);
    };
    fill(v.ur, b.UR);
    fill(v.ui, b.UI);
    fill(v.arai6, b.ARAI6);
    fill(v.a3, b.a3);
    fill(v.rc, b.rc);
    fill(v.rw, b.rw);
    fill(v.ic, b.ic);
    fill(v.iw, b.iw);
    fill(v.idx, b.idx);
    v.cnt = _mm256_blendv_epi8(v.cnt, _mm256_set1_epi16(cnt), into);
    v.alive = _mm256_or_si256(v.alive, into);
    q += __builtin_popcount(m);
    (void)wide_squares(v.ur, v.ui, v.sr, v.si);
}

// The lanes of the set m (ended) to the list of ended samples, with their counts.
inline void wide_ended(WideWork& w, int& ended, const WideLanes& v, unsigned m) {
    const WidePick e = wide_pick(m);
    wide_put(w.end_idx + ended, v.idx, e);
    wide_put(w.end_it + ended, v.cnt, e);
    ended += e.n;
}

// The orbits of the buffer's n samples, each of which has completed cnt
// iterations, to their ends: two registers of lanes side by side (so that
// the processor works on one while the other waits for its products), each
// lane taking the next waiting sample when its orbit ends.
inline int wide_run(WideWork& w, int n, std::int16_t cnt, const WideRow& r) {
    WideLanes v[2];
    int q = 0, ended = 0;
    for (WideLanes& x : v) {
        x = WideLanes{};
        x.alive = _mm256_setzero_si256();
        wide_refill(x, 0xFFFFu, w.b, q, n, cnt);
    }
    for (;;) {
        const __m256i e0 = wide_step(v[0], r);
        const __m256i e1 = wide_step(v[1], r);
        if (_mm256_testz_si256(_mm256_or_si256(e0, e1), _mm256_or_si256(e0, e1)) != 0) {
            continue;
        }
        const __m256i e[2] = {e0, e1};
        for (int k = 0; k < 2; ++k) {
            const unsigned m = wide_bits(e[k]);
            if (m != 0) {
                wide_ended(w, ended, v[k], m);
                v[k].alive = _mm256_andnot_si256(e[k], v[k].alive);
                wide_refill(v[k], m, w.b, q, n, cnt);
            }
        }
        const __m256i alive = _mm256_or_si256(v[0].alive, v[1].alive);
        if (_mm256_testz_si256(alive, alive) != 0) {
            return ended;
        }
    }
}

// 16 lanes from two vectors of 8 32-bit lanes, in order: signed or unsigned
// saturation (every value given fits).
inline __m256i wide_pack(__m256i lo, __m256i hi) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
}
inline __m256i wide_packu(__m256i lo, __m256i hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
}

// The window test of fr (or fi) in 32-bit lanes: for the D (or E) that
// give a value in -32768 ... 32767, that is D in lo_raw ... lo_raw + 65535,
// the offset c and width w with which (D + c) modulo 2^16 <= w exactly
// there, for every D of its range.
inline void wide_window(__m256i lo_raw, __m256i& c, __m256i& wd) {
    const __m256i lo = _mm256_max_epi32(lo_raw, _mm256_set1_epi32(kWideDMin));
    const __m256i hi = _mm256_min_epi32(_mm256_add_epi32(lo_raw, _mm256_set1_epi32(65535)),
                                        _mm256_set1_epi32(kWideDMax));
    const __m256i empty = _mm256_cmpgt_epi32(lo, hi);
    const __m256i mask16 = _mm256_set1_epi32(0xFFFF);
    // No value fits: no D of the range plus 49152 is 0 modulo 2^16 (those
    // that would be, -49152 ... -49150, lie outside it).
    c = _mm256_blendv_epi8(_mm256_and_si256(_mm256_sub_epi32(_mm256_setzero_si256(), lo), mask16),
                           _mm256_set1_epi32(49152), empty);
    wd = _mm256_andnot_si256(empty, _mm256_sub_epi32(hi, lo));
}

// Carry the lanes going on from the 32-bit buffer over into the 16-bit one.
inline void wide_from(const LaneBuffer& f, int n, WideBuffer& b) {
    for (int k = 0; k < n; k += kWideWidth) {
        const auto ld = [&](const std::int32_t* p) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        };
        const __m256i ar2_lo = ld(f.ar2 + k), ar2_hi = ld(f.ar2 + k + 8);
        const __m256i a_lo = _mm256_mullo_epi32(ar2_lo, _mm256_set1_epi32(3));
        const __m256i a_hi = _mm256_mullo_epi32(ar2_hi, _mm256_set1_epi32(3));
        const __m256i mask16 = _mm256_set1_epi32(0xFFFF);
        wide_storeu(b.UR + k, wide_pack(ld(f.UR + k), ld(f.UR + k + 8)));
        wide_storeu(b.UI + k, wide_pack(ld(f.UI + k), ld(f.UI + k + 8)));
        wide_storeu(b.ARAI6 + k, wide_pack(ld(f.ARAI6 + k), ld(f.ARAI6 + k + 8)));
        wide_storeu(b.idx + k, wide_pack(ld(f.idx + k), ld(f.idx + k + 8)));
        wide_storeu(b.a3 + k,
                    wide_packu(_mm256_and_si256(a_lo, mask16), _mm256_and_si256(a_hi, mask16)));
        // fr = D - 3 Re(a^2) fits for D in 3 Re(a^2) - 32768 ..., fi = E +
        // 3 Re(a^2) for E in -3 Re(a^2) - 32768 ...
        const __m256i k32768 = _mm256_set1_epi32(32768);
        __m256i c_lo, w_lo, c_hi, w_hi;
        wide_window(_mm256_sub_epi32(a_lo, k32768), c_lo, w_lo);
        wide_window(_mm256_sub_epi32(a_hi, k32768), c_hi, w_hi);
        wide_storeu(b.rc + k, wide_packu(c_lo, c_hi));
        wide_storeu(b.rw + k, wide_packu(w_lo, w_hi));
        const __m256i zero = _mm256_setzero_si256();
        wide_window(_mm256_sub_epi32(_mm256_sub_epi32(zero, a_lo), k32768), c_lo, w_lo);
        wide_window(_mm256_sub_epi32(_mm256_sub_epi32(zero, a_hi), k32768), c_hi, w_hi);
        wide_storeu(b.ic + k, wide_packu(c_lo, c_hi));
        wide_storeu(b.iw + k, wide_packu(w_lo, w_hi));
    }
}

// orbit for the samples of row in, as orbit_row hands them back: the first
// passes in 32-bit lanes, where most orbits of the presets end, then the
// rest in 16-bit lanes. The 16-bit lanes hold the row's b; a row along
// which b changes stays in the 32-bit lanes.
inline void orbit_wide(const OrbitRowIn& in, OrbitRowOut& out) {
    if (lane_vary_b(in)) {
        orbit_lanes_of<true>(in, out);
        return;
    }
    constexpr std::int32_t kWideFrom = 2;  // the pass after which the 16-bit lanes take over
    LaneWork w;
    LaneTally t;
    const std::int32_t limit = in.ITERMAX > 1 ? in.ITERMAX : 1;
    if (in.ai_step != 0) {
        lane_first<true, false>(w, t, in, limit == 1);
    } else {
        lane_first<false, false>(w, t, in, limit == 1);
    }
    std::int32_t p = 1;
    while (t.n_next > 0 && p < kWideFrom) {
        ++p;
        lane_pass<false>(w, t, in, p, p == limit);
    }
    WideWork ww;
    int wide_ended_n = 0;
    if (t.n_next > 0) {
        wide_from(w.b, t.n_next, ww.b);
        const WideRow r{_mm256_set1_epi32(std::int32_t{in.BR} + 32768),
                        _mm256_set1_epi32(std::int32_t{in.BI} + 32768),
                        _mm256_set1_epi16(static_cast<std::int16_t>(limit))};
        wide_ended_n = wide_run(ww, t.n_next, static_cast<std::int16_t>(p), r);
    }
    out.tested = t.tested;
    // The passes in 32-bit lanes have counted p for every lane going on.
    std::uint64_t iter_sum = t.iter_sum;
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
    for (int k = 0; k < wide_ended_n; ++k) {
        keep(ww.end_idx[k], ww.end_it[k]);
        iter_sum += static_cast<std::uint64_t>(ww.end_it[k] - p);
    }
    out.iter_sum = iter_sum;
}

}  // namespace
