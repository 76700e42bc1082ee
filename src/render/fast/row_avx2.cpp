// The orbits of a row at 16 or 32 bits in AVX2 lanes: the kernel behind
// row_counts_avx2 (render/fast/row_kernels.h). The build compiles this
// file alone with -mavx2 on x86-64, and row_kernels.cpp calls it only
// after a check of the processor; elsewhere it is an empty stub. So that
// no code built for AVX2 ends up shared with other units, it includes
// nothing but the plain declarations of row_prep.h and the intrinsics,
// and keeps all it defines in an unnamed namespace.
//
// Each orbit has a 64-bit lane, four to a register, and keeps it until it
// ends; then the lane takes the next orbit of the row. A value of B bits
// sits in the low 32 bits of its lane, where the signed 32 x 32 -> 64-bit
// multiplication takes it, so every product is exact. Every value that
// must fit is formed in 64 bits with 2^(B - 1) added: it fits exactly
// when nothing is left from bit B up. The escape test needs sr + si <
// 2^(B - 2), that is 4 (sr + si) below 2^B: so one OR of all of them,
// with nothing from bit B up, says the iteration has completed. A lane
// that fails the escape test and one whose values do not fit end alike,
// with the count of the iterations completed before.
//
// The rest of a step, exactly as orbit_at forms it, for a lane whose
// point has passed the escape test (|UR|, |UI| < 2^(B - 3), so sr, si <
// 2^(B - 2) and no product reaches 2^60):
// - fr + 2^(B - 1) = sr - 3 si + (2^(B - 1) - 3 Re(a^2)), one constant a lane;
// - fi = si - 3 sr + 3 Re(a^2) = -2 (sr + si) - fr;
// - UT + 2^(B - 1) = (fr UR + 3 Im(a^2) UI + (BR + 2^(B - 1)) 2^F) >> F,
//   the shift of a non-negative value when UT fits, and a value with bits
//   from B up when it does not (a negative one shifted in from the top);
// - UI + 2^(B - 1) = (BI + 2^(B - 1)) - floor(x / 2^F) for x = fi UI + 3
//   Im(a^2) UR, that is ((BI + 2^(B - 1) + 1) 2^F - 1 - x) >> F.
// Lanes that no longer hold an orbit hold u = a = b = 0, which stays put.
#include "render/fast/row_prep.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstdint>
#include <utility>

namespace {

// The lanes of G registers and what each holds besides its point.
template <int B, int G>
struct Lanes {
    static constexpr int kLanes = 4 * G;
    alignas(32) std::int64_t ur[kLanes], ui[kLanes];  // the point, while lanes are refilled
    alignas(32) std::int64_t arai6[kLanes];           // 3 Im(a^2)
    alignas(32) std::int64_t a3[kLanes];              // 3 Re(a^2)
    alignas(32) std::int64_t kr[kLanes];              // BR 2^F
    alignas(32) std::int64_t ki[kLanes];              // (BI + 1) 2^F - 1
    std::int64_t start[kLanes];                       // the pass of its first iteration
    std::int32_t idx[kLanes];                         // its sample; -1: no orbit
};

inline __m256i ld(const std::int64_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
inline void st(std::int64_t* p, __m256i v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

// One iteration of the four lanes at c (index into the lane arrays): the
// new point into ur, ui, and an OR whose bits from B up are clear in the
// lanes that completed it. The new point takes two multiplications, an
// addition or two and a shift after fr and fi; the checks go beside.
template <int B, int G>
inline __m256i lane_step(__m256i& ur, __m256i& ui, const Lanes<B, G>& w, int c) {
    constexpr int F = B - 4;
    const __m256i bias = _mm256_set1_epi64x(std::int64_t{1} << (B - 1));
    const __m256i bias_f = _mm256_set1_epi64x(std::int64_t{1} << (B - 1 + F));
    const __m256i three = _mm256_set1_epi64x(3);
    const __m256i sr = _mm256_srli_epi64(_mm256_mul_epi32(ur, ur), F);
    const __m256i si = _mm256_srli_epi64(_mm256_mul_epi32(ui, ui), F);
    // Escape: 4 (sr + si) has bits from B up.
    const __m256i out = _mm256_slli_epi64(_mm256_add_epi64(sr, si), 2);
    // 3 si and 3 sr from the multiplier, which has room to spare: they are
    // below 2^32 wherever it matters (larger ones fail the escape test).
    const __m256i a3 = ld(w.a3 + c);
    const __m256i fr = _mm256_sub_epi64(_mm256_sub_epi64(sr, a3), _mm256_mul_epi32(si, three));
    const __m256i fi = _mm256_sub_epi64(_mm256_add_epi64(si, a3), _mm256_mul_epi32(sr, three));
    const __m256i a6 = ld(w.arai6 + c);
    // UT 2^F + the bits below, and UI 2^F + the bits below; the shifts
    // leave UT and UI in the low 32 bits, where the multiplications read.
    const __m256i xr = _mm256_add_epi64(_mm256_mul_epi32(fr, ur),
                                        _mm256_add_epi64(_mm256_mul_epi32(a6, ui), ld(w.kr + c)));
    const __m256i xi = _mm256_sub_epi64(
        ld(w.ki + c), _mm256_add_epi64(_mm256_mul_epi32(fi, ui), _mm256_mul_epi32(a6, ur)));
    ur = _mm256_srli_epi64(xr, F);
    ui = _mm256_srli_epi64(xi, F);
    // fr and fi fit when 2^(B - 1) more has nothing from bit B up; UT and
    // UI when 2^(B - 1 + F) more has nothing from bit B + F up.
    const __m256i f = _mm256_or_si256(_mm256_add_epi64(fr, bias), _mm256_add_epi64(fi, bias));
    const __m256i t = _mm256_srli_epi64(
        _mm256_or_si256(_mm256_add_epi64(xr, bias_f), _mm256_add_epi64(xi, bias_f)), F);
    return _mm256_or_si256(_mm256_or_si256(out, f), t);
}

// Lane l takes orbit q of the row, from pass j on, or holds none.
template <int B, int G>
inline void lane_take(Lanes<B, G>& w, int l, const RowPrep& p, int q, std::int64_t j) {
    constexpr int F = B - 4;
    if (q < p.n) {
        w.ur[l] = p.UR[q];
        w.ui[l] = p.UI[q];
        w.arai6[l] = p.ARAI6[q];
        w.a3[l] = 3 * p.AR2_AI2[q];
        w.kr[l] = p.BR[q] * (std::int64_t{1} << F);
        w.ki[l] = (p.BI[q] + 1) * (std::int64_t{1} << F) - 1;
        w.start[l] = j;
        w.idx[l] = p.idx[q];
    } else {
        w.ur[l] = w.ui[l] = w.arai6[l] = w.a3[l] = w.kr[l] = 0;
        w.ki[l] = (std::int64_t{1} << F) - 1;
        w.start[l] = 0;
        w.idx[l] = -1;
    }
}

template <int B, int G>
void lanes_run(const RowPrep& p, std::int32_t limit, std::int32_t* count) {
    constexpr int kLanes = Lanes<B, G>::kLanes;
    Lanes<B, G> w;
    int q = 0;
    int live = 0;
    for (int l = 0; l < kLanes; ++l) {
        lane_take(w, l, p, q, 0);
        if (q < p.n) {
            ++q;
            ++live;
        }
    }
    // The pass in which the first lane reaches the limit.
    const auto first_limit = [&] {
        std::int64_t m = INT64_MAX;
        for (int l = 0; l < kLanes; ++l) {
            if (w.idx[l] >= 0 && w.start[l] + limit - 1 < m) {
                m = w.start[l] + limit - 1;
            }
        }
        return m;
    };
    __m256i ur[G], ui[G];
    for (int g = 0; g < G; ++g) {
        ur[g] = ld(w.ur + 4 * g);
        ui[g] = ld(w.ui + 4 * g);
    }
    const __m256i high = _mm256_set1_epi64x(-(std::int64_t{1} << B));
    std::int64_t j_lim = first_limit();
    for (std::int64_t j = 0; live > 0; ++j) {
        // The G steps written out one after the other (a loop over them
        // would keep the points in memory), and the OR of their checks.
        __m256i acc[G];
        __m256i any = _mm256_setzero_si256();
        [&]<int... g>(std::integer_sequence<int, g...>) {
            ((acc[g] = lane_step(ur[g], ui[g], w, 4 * g)), ...);
            ((any = _mm256_or_si256(any, acc[g])), ...);
        }
        (std::make_integer_sequence<int, G>{});
        if (_mm256_testz_si256(any, high) != 0 && j != j_lim) {
            continue;
        }
        // Some lane ends in this pass: its count, and the next orbit into it.
        for (int g = 0; g < G; ++g) {
            const __m256i fail = _mm256_and_si256(acc[g], high);
            const auto ok = static_cast<unsigned>(_mm256_movemask_pd(
                _mm256_castsi256_pd(_mm256_cmpeq_epi64(fail, _mm256_setzero_si256()))));
            bool moved = false;
            for (int k = 0; k < 4; ++k) {
                const int l = 4 * g + k;
                if (w.idx[l] < 0) {
                    continue;
                }
                const auto done = static_cast<std::int32_t>(j - w.start[l] + 1);
                const bool completed = (ok >> k & 1) != 0;
                if (completed && done < limit) {
                    continue;
                }
                count[w.idx[l]] = completed ? done : done - 1;
                if (!moved) {
                    st(w.ur + 4 * g, ur[g]);
                    st(w.ui + 4 * g, ui[g]);
                    moved = true;
                }
                lane_take(w, l, p, q, j + 1);
                if (q < p.n) {
                    ++q;
                } else {
                    --live;
                }
            }
            if (moved) {
                ur[g] = ld(w.ur + 4 * g);
                ui[g] = ld(w.ui + 4 * g);
            }
        }
        j_lim = first_limit();
    }
}

}  // namespace

void row_lanes_avx2(const RowPrep& prep, int bits, std::int32_t ITERMAX, std::int32_t* count) {
    if (bits == 16) {
        lanes_run<16, 4>(prep, ITERMAX, count);
    } else {
        lanes_run<32, 4>(prep, ITERMAX, count);
    }
}

extern const bool kRowAvx2Built = true;

#else

void row_lanes_avx2(const RowPrep&, int, std::int32_t, std::int32_t*) {}

extern const bool kRowAvx2Built = false;

#endif
