// The orbit test in SIMD lanes: the kernel behind orbit_row (render/fast/orbit.h).
//
// Every tested sample of the row gets a lane, and all lanes take one
// iteration of orbit's recipe (orbit.h) per pass, vector by vector. After
// each iteration the lanes still going are moved together to the front of
// the buffer (stream compaction), so the next pass runs only over them. That
// suits the pictures: most orbits end after one or two iterations. The lanes move in
// place: those of a vector go to where the lanes going on so far end, never
// past the vector itself, and a vector whose lanes all go on and have not
// moved keeps its fixed values where they are.
//
// Any of the four parameters may step along the row (a turned cube's rows
// step Im a, Re b or Im b). The first pass forms each lane's a and b from
// the row's starts and steps; what goes on of a is 3 Im(a^2) and Re(a^2),
// and b goes on in the lane where it changes along the row (kVaryB), else
// every pass takes the row's.
//
// It also gives every lane of a pass the same count. A lane still going
// after pass P has completed P iterations; one whose values do not all fit
// in pass P has completed P - 1 (0 when its set-up fails or its start point
// escapes, in the first pass). A pass also looks at the escape test that the
// next iteration begins with: a lane whose new point fails it ends right
// there, with P. So no count is kept per lane: the sum of the counts grows
// by the lanes that complete each pass, and a lane that ends goes to the
// list of ended samples with the count of its pass, but only in passes whose
// counts can be kept (the plotted ones, for the renderer: most samples end
// long before that).
//
// All lanes of a vector compute every step, also padding lanes and lanes
// whose values no longer fit: their products may wrap, so the arithmetic is
// done on unsigned lanes (defined wrap) and only the shifts and comparisons
// see the lanes as signed. For a lane that is going on every value is exact,
// as in orbit: the squares are at most 2^30, and once the escape test has
// passed each product is below 2^28.
//
// This header is compiled into two translation units, one of them for AVX2.
// So that no code built for AVX2 can end up shared with the portable one, it
// includes nothing but <cstdint>, <cstring>, the plain types of
// render/fast/orbit.h and, in the page, WebAssembly's SIMD intrinsics,
// constructs none of them, and keeps everything in an unnamed namespace:
// each unit gets its own copy.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/fast/orbit.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

// int32 lanes per vector: 256 bits where AVX2 is there, else the 128 bits
// that every x86-64 (and most other processors) have.
#if defined(__AVX2__)
constexpr int kLaneWidth = 8;
#else
constexpr int kLaneWidth = 4;
#endif

using LaneI32 = std::int32_t __attribute__((vector_size(4 * kLaneWidth)));
using LaneU32 = std::uint32_t __attribute__((vector_size(4 * kLaneWidth)));

constexpr int kLaneShift = 12;               // LDNORM
constexpr std::int32_t kLaneEscape = 16384;  // 4.0: |u| >= 2 escapes
constexpr int kLaneMax = kOrbitRowMax;
// A whole vector is stored at the end of a list, so every list has one
// vector to spare.
constexpr int kLaneSlots = kLaneMax + kLaneWidth;

inline LaneI32 lane_mul(LaneI32 a, LaneI32 b) {
    return reinterpret_cast<LaneI32>(reinterpret_cast<LaneU32>(a) * reinterpret_cast<LaneU32>(b));
}
inline LaneI32 lane_add(LaneI32 a, LaneI32 b) {
    return reinterpret_cast<LaneI32>(reinterpret_cast<LaneU32>(a) + reinterpret_cast<LaneU32>(b));
}
inline LaneI32 lane_sub(LaneI32 a, LaneI32 b) {
    return reinterpret_cast<LaneI32>(reinterpret_cast<LaneU32>(a) - reinterpret_cast<LaneU32>(b));
}
inline LaneI32 lane_sar(LaneI32 a) {
    return a >> kLaneShift;
}
// 32768 + v: below 65536 exactly when v fits into 16 signed bits.
inline LaneU32 lane_bias(LaneI32 a) {
    return reinterpret_cast<LaneU32>(a) + 32768u;
}

inline LaneI32 lane_load(const std::int32_t* p) {
    LaneI32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void lane_store(std::int32_t* p, LaneI32 v) {
    std::memcpy(p, &v, sizeof v);
}

// Bit l set for every lane l that is -1.
inline unsigned lane_mask(LaneI32 m) {
#if defined(__AVX2__)
    using LaneF32 = float __attribute__((vector_size(4 * kLaneWidth)));
    return static_cast<unsigned>(__builtin_ia32_movmskps256(reinterpret_cast<LaneF32>(m)));
#elif defined(__SSE__)
    using LaneF32 = float __attribute__((vector_size(4 * kLaneWidth)));
    return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<LaneF32>(m)));
#elif defined(__wasm_simd128__)
    return static_cast<unsigned>(wasm_i32x4_bitmask(reinterpret_cast<v128_t>(m)));
#else
    unsigned bits = 0;
    for (int l = 0; l < kLaneWidth; ++l) {
        bits |= static_cast<unsigned>(m[l] & 1) << l;
    }
    return bits;
#endif
}

// Lane l of the result is lane idx[l] of V.
inline LaneI32 lane_shuffle(LaneI32 v, LaneI32 idx) {
#if defined(__AVX2__)
    return __builtin_ia32_permvarsi256(v, idx);
#elif defined(__wasm_simd128__)
    // Lane l takes bytes 4 idx[l] ... 4 idx[l] + 3.
    const LaneI32 bytes = idx * 0x04040404 + 0x03020100;
    return reinterpret_cast<LaneI32>(
        wasm_i8x16_swizzle(reinterpret_cast<v128_t>(v), reinterpret_cast<v128_t>(bytes)));
#else
    LaneI32 r{};
    for (int l = 0; l < kLaneWidth; ++l) {
        r[l] = v[idx[l] & (kLaneWidth - 1)];
    }
    return r;
#endif
}

// For every set of lanes (bit l for lane l): those lanes in order, then the
// others. Shuffling a vector by it moves the lanes of the set to the front.
struct LanePermutations {
    std::int32_t p[1 << kLaneWidth][kLaneWidth];
};
constexpr LanePermutations lane_permutations() {
    LanePermutations t{};
    for (int m = 0; m < (1 << kLaneWidth); ++m) {
        int j = 0;
        for (int l = 0; l < kLaneWidth; ++l) {
            if ((m >> l & 1) != 0) {
                t.p[m][j++] = l;
            }
        }
        for (int l = 0; l < kLaneWidth; ++l) {
            if ((m >> l & 1) == 0) {
                t.p[m][j++] = l;
            }
        }
    }
    return t;
}
constexpr LanePermutations kLanePermutations = lane_permutations();

// The orbits going on, one lane each, structure of arrays.
struct LaneBuffer {
    alignas(32) std::int32_t UR[kLaneSlots];
    alignas(32) std::int32_t UI[kLaneSlots];
    alignas(32) std::int32_t ARAI6[kLaneSlots];  // 3 Im(a^2)
    alignas(32) std::int32_t ar2[kLaneSlots];    // Re(a^2)
    alignas(32) std::int32_t idx[kLaneSlots];    // which sample of the row
    // b, where it changes along the row (else the row's, in every lane).
    alignas(32) std::int32_t BR[kLaneSlots];
    alignas(32) std::int32_t BI[kLaneSlots];
};

struct LaneWork {
    LaneBuffer b;
    // The samples that have ended with a count worth handing back, and
    // those counts.
    alignas(32) std::int32_t end_idx[kLaneSlots];
    alignas(32) std::int32_t end_it[kLaneSlots];
};

// The counts of a row so far, kept apart from the arrays (so that they stay
// in registers while the arrays are written).
struct LaneTally {
    int n_next = 0;  // lanes going on into the next buffer
    int ended = 0;   // entries of end_idx and end_it
    int tested = 0;
    std::uint64_t iter_sum = 0;
};

// The two squares of the escape test, rescaled.
inline void lane_squares(LaneI32 ur, LaneI32 ui, LaneI32& sr, LaneI32& si) {
    sr = lane_sar(lane_mul(ur, ur));
    si = lane_sar(lane_mul(ui, ui));
}

// -1 in the lanes whose point passes the escape test (|u| < 2).
inline LaneI32 lane_inside(LaneI32 ur, LaneI32 ui) {
    LaneI32 sr, si;
    lane_squares(ur, ui, sr, si);
    return lane_add(sr, si) < kLaneEscape;
}

// The rest of an iteration for a point that has passed the escape test: the
// new point (UT, UN), and -1 in the lanes where every value fits.
inline LaneI32 lane_step(LaneI32 ur, LaneI32 ui, LaneI32 arai6, LaneI32 ar2, LaneI32 br, LaneI32 bi,
                         LaneI32& ut, LaneI32& un) {
    LaneI32 sr, si;
    lane_squares(ur, ui, sr, si);
    const LaneI32 s = lane_add(si, ar2);
    const LaneI32 fr = lane_sub(sr, lane_add(lane_add(s, s), s));
    ut = lane_add(br, lane_sar(lane_add(lane_mul(fr, ur), lane_mul(arai6, ui))));
    const LaneI32 d = lane_sub(sr, ar2);
    const LaneI32 fi = lane_sub(si, lane_add(lane_add(d, d), d));
    // From the old UI and UR.
    un = lane_sub(bi, lane_sar(lane_add(lane_mul(fi, ui), lane_mul(arai6, ur))));
    return reinterpret_cast<LaneI32>(
        (lane_bias(fr) | lane_bias(ut) | lane_bias(fi) | lane_bias(un)) < 65536u);
}

// File the lanes of one vector after iteration P: the lanes in go_on go on
// into to at position J; of the other valid lanes, which end, the ones in
// the list when list is set. count holds what each lane has completed, fits
// the lanes that completed iteration P. stay: the vector was read from to
// at J, so that lanes which all go on have their fixed values there. With
// kVaryB each lane's b goes along with it.
template <bool kVaryB>
inline void lane_file(LaneWork& w, LaneTally& t, LaneBuffer& to, unsigned go_on, unsigned valid,
                      unsigned fits, bool list, bool stay, LaneI32 count, LaneI32 ut, LaneI32 un,
                      LaneI32 arai6, LaneI32 ar2, LaneI32 idx, LaneI32 br, LaneI32 bi) {
    t.iter_sum += static_cast<unsigned>(__builtin_popcount(fits & valid));
    if (go_on == (1u << kLaneWidth) - 1 && stay) {
        // All of them go on, in their places: only the point is new.
        lane_store(to.UR + t.n_next, ut);
        lane_store(to.UI + t.n_next, un);
        t.n_next += kLaneWidth;
    } else if (go_on != 0) {
        const LaneI32 go = lane_load(kLanePermutations.p[go_on]);
        lane_store(to.UR + t.n_next, lane_shuffle(ut, go));
        lane_store(to.UI + t.n_next, lane_shuffle(un, go));
        lane_store(to.ARAI6 + t.n_next, lane_shuffle(arai6, go));
        lane_store(to.ar2 + t.n_next, lane_shuffle(ar2, go));
        lane_store(to.idx + t.n_next, lane_shuffle(idx, go));
        if constexpr (kVaryB) {
            lane_store(to.BR + t.n_next, lane_shuffle(br, go));
            lane_store(to.BI + t.n_next, lane_shuffle(bi, go));
        }
        t.n_next += __builtin_popcount(go_on);
    }
    const unsigned ends = valid & ~go_on;
    if (list && ends != 0) {
        const LaneI32 end = lane_load(kLanePermutations.p[ends]);
        lane_store(w.end_idx + t.ended, lane_shuffle(idx, end));
        lane_store(w.end_it + t.ended, lane_shuffle(count, end));
        t.ended += __builtin_popcount(ends);
    }
}

// After iteration P: what each lane has completed, and which go on. A lane
// whose values did not all fit has completed P - 1; one whose new point
// fails the escape test that the next iteration begins with ends here with
// P, which saves that iteration a pass of its own. After the last iteration
// that the limit allows, every lane ends.
inline LaneI32 lane_after(LaneI32 fits, LaneI32 ut, LaneI32 un, std::int32_t p, bool last,
                          LaneI32& goon) {
    goon = last ? LaneI32{} : fits & lane_inside(ut, un);
    return (LaneI32{} + (p - 1)) - fits;  // a set mask is -1
}

// Bit l set for every lane l < N of a vector whose sample is tested, from
// the N (at most kLaneWidth) flags skip, each 0 or 1: the flags gathered into one
// word a byte each, and the low bit of every byte multiplied into the top
// bits (no two of them meet, so nothing carries).
inline unsigned lane_tested(const std::uint8_t* skip, int total) {
    std::uint64_t x = 0;
    if (total == kLaneWidth) {
        for (int l = 0; l < kLaneWidth; ++l) {
            x |= std::uint64_t{skip[l]} << (8 * l);
        }
    } else {
        for (int l = 0; l < total; ++l) {
            x |= std::uint64_t{skip[l]} << (8 * l);
        }
    }
    const unsigned skipped =
        kLaneWidth == 8 ? static_cast<unsigned>((x * 0x0102040810204080u) >> 56)
                        : static_cast<unsigned>(static_cast<std::uint32_t>(x) * 0x10204080u >> 28);
    return ~skipped & ((1u << total) - 1);
}

// 3 Im(a^2) = (6 AR AI) sar 12 exactly, as orbit forms it in 64 bits, from
// the product p = AR AI (at most 2^30 in magnitude): with p = 2048 q + r,
// 0 <= r < 2048, it is floor(3 p / 2048) = 3 q + floor(3 r / 2048), and
// nothing on the way needs more than 32 bits.
inline LaneI32 lane_arai6(LaneI32 a, LaneI32 ai) {
    const LaneI32 p = lane_mul(a, ai);
    const LaneI32 q = p >> 11;
    const LaneI32 r3 = (p & 2047) * 3;
    return q * 3 + (r3 >> 11);
}

// Whether the lanes that end after iteration P, with P - 1 or P, can have a
// count that in keeps.
inline bool lane_list(const OrbitRowIn& in, std::int32_t p) {
    return p >= in.keep_min && p - 1 <= in.keep_max;
}

// v + idx step in 16-bit arithmetic: the low 16 bits of the exact value,
// sign-extended (idx is below 2^16).
inline LaneI32 lane_along(std::int16_t v, std::int16_t step, LaneI32 idx) {
    const LaneU32 x = static_cast<std::uint32_t>(v) +
                      reinterpret_cast<LaneU32>(idx) * static_cast<std::uint32_t>(step);
    return reinterpret_cast<LaneI32>(x << 16) >> 16;
}

// The first pass: the set-up of orbit for the tested samples of row in, the
// escape test of the start point and the first iteration, into the buffer.
// The numbers of the tested samples are moved together first (into the
// buffer's idx, where the lanes going on then take their places), so that
// the hidden ones take no lanes. With kVaryA Im a changes along the row,
// with kVaryB b, and each lane keeps its own b (Re a is formed per lane
// in any case).
template <bool kVaryA, bool kVaryB>
inline void lane_first(LaneWork& w, LaneTally& tally, const OrbitRowIn& in, bool last) {
    const bool list = lane_list(in, 1);
    const LaneI32 ai_row = LaneI32{} + in.AI;
    const LaneI32 ai2_row = LaneI32{} + std::int32_t{in.AI} * in.AI;
    const LaneI32 br_row = LaneI32{} + in.BR;
    const LaneI32 bi_row = LaneI32{} + in.BI;
    LaneI32 lane{};
    for (int l = 0; l < kLaneWidth; ++l) {
        lane[l] = l;
    }
    LaneTally t = tally;
    int nt = 0;
    for (int k = 0; k < in.n; k += kLaneWidth) {
        const unsigned valid =
            lane_tested(in.skip + k, in.n - k < kLaneWidth ? in.n - k : kLaneWidth);
        if (valid != 0) {
            lane_store(w.b.idx + nt, lane_shuffle(lane + k, lane_load(kLanePermutations.p[valid])));
            nt += __builtin_popcount(valid);
        }
    }
    // The lanes past the last tested sample read something defined.
    lane_store(w.b.idx + nt, LaneI32{});
    t.tested += nt;
    t.n_next = 0;
    for (int k = 0; k < nt; k += kLaneWidth) {
        const int n = nt - k < kLaneWidth ? nt - k : kLaneWidth;
        const LaneI32 idx = lane_load(w.b.idx + k);
        // a and b of each sample.
        const LaneI32 a = lane_along(in.XBEG, in.XSTEP, idx);
        const LaneI32 ai = kVaryA ? lane_along(in.AI, in.ai_step, idx) : ai_row;
        const LaneI32 br = kVaryB ? lane_along(in.BR, in.br_step, idx) : br_row;
        const LaneI32 bi = kVaryB ? lane_along(in.BI, in.bi_step, idx) : bi_row;
        const LaneI32 ai2 = kVaryA ? lane_mul(ai, ai) : ai2_row;
        const LaneI32 arai6 = lane_arai6(a, ai);
        const LaneI32 ar2 = lane_sar(lane_sub(lane_mul(a, a), ai2));
        const LaneI32 setup =
            reinterpret_cast<LaneI32>((lane_bias(arai6) | lane_bias(ar2)) < 65536u);
        // -AR fits: an AR of -32768 never passes the set-up.
        const LaneI32 ur = in.start == OrbitStart::FromB   ? br
                           : in.start == OrbitStart::PlusA ? a
                                                           : lane_sub(LaneI32{}, a);
        const LaneI32 ui = in.start == OrbitStart::FromB   ? bi
                           : in.start == OrbitStart::PlusA ? ai
                                                           : lane_sub(LaneI32{}, ai);
        LaneI32 ut, un;
        const LaneI32 fits =
            setup & lane_inside(ur, ui) & lane_step(ur, ui, arai6, ar2, br, bi, ut, un);
        LaneI32 goon;
        const LaneI32 count = lane_after(fits, ut, un, 1, last, goon);
        const unsigned valid = (1u << n) - 1;
        lane_file<kVaryB>(w, t, w.b, lane_mask(goon) & valid, valid, lane_mask(fits), list, false,
                          count, ut, un, arai6, ar2, idx, br, bi);
    }
    tally = t;
}

// Iteration P over the lanes in the buffer. A vector is read before anything
// is stored at or below it, and what is stored for it ends within it.
template <bool kVaryB>
inline void lane_pass(LaneWork& w, LaneTally& tally, const OrbitRowIn& in, std::int32_t p,
                      bool last) {
    LaneBuffer& b = w.b;
    const LaneI32 br_row = LaneI32{} + in.BR;
    const LaneI32 bi_row = LaneI32{} + in.BI;
    const bool list = lane_list(in, p);
    LaneTally t = tally;
    const int total = t.n_next;
    t.n_next = 0;
    for (int k = 0; k < total; k += kLaneWidth) {
        const LaneI32 ur = lane_load(b.UR + k);
        const LaneI32 ui = lane_load(b.UI + k);
        const LaneI32 arai6 = lane_load(b.ARAI6 + k);
        const LaneI32 ar2 = lane_load(b.ar2 + k);
        const LaneI32 br = kVaryB ? lane_load(b.BR + k) : br_row;
        const LaneI32 bi = kVaryB ? lane_load(b.BI + k) : bi_row;
        LaneI32 ut, un;
        const LaneI32 fits = lane_step(ur, ui, arai6, ar2, br, bi, ut, un);
        LaneI32 goon;
        const LaneI32 count = lane_after(fits, ut, un, p, last, goon);
        const int n = total - k < kLaneWidth ? total - k : kLaneWidth;
        const unsigned valid = (1u << n) - 1;
        lane_file<kVaryB>(w, t, b, lane_mask(goon) & valid, valid, lane_mask(fits), list,
                          t.n_next == k, count, ut, un, arai6, ar2, lane_load(b.idx + k), br, bi);
    }
    tally = t;
}

// Whether b changes along row in.
inline bool lane_vary_b(const OrbitRowIn& in) {
    return in.br_step != 0 || in.bi_step != 0;
}

// orbit for the samples of row in, as orbit_row hands them back.
template <bool kVaryB>
inline void orbit_lanes_of(const OrbitRowIn& in, OrbitRowOut& out) {
    LaneWork w;
    LaneTally t;
    // The limit test follows each iteration, so at least one is run; the
    // point of the last one is never tested.
    const std::int32_t limit = in.ITERMAX > 1 ? in.ITERMAX : 1;
    if (in.ai_step != 0) {
        lane_first<true, kVaryB>(w, t, in, limit == 1);
    } else {
        lane_first<false, kVaryB>(w, t, in, limit == 1);
    }
    std::int32_t p = 1;  // iterations done by the lanes going on
    while (t.n_next > 0) {
        ++p;
        lane_pass<kVaryB>(w, t, in, p, p == limit);
    }
    out.tested = t.tested;
    out.iter_sum = t.iter_sum;
    for (std::uint64_t& w : out.kept) {
        w = 0;
    }
    for (int k = 0; k < t.ended; ++k) {
        const std::int32_t c = w.end_it[k];
        if (c >= in.keep_min && c <= in.keep_max) {
            const std::int32_t i = w.end_idx[k];
            out.kept[i >> 6] |= std::uint64_t{1} << (i & 63);
            out.it[i] = static_cast<std::int16_t>(c);
        }
    }
}

inline void orbit_lanes(const OrbitRowIn& in, OrbitRowOut& out) {
    if (lane_vary_b(in)) {
        orbit_lanes_of<true>(in, out);
    } else {
        orbit_lanes_of<false>(in, out);
    }
}

}  // namespace
