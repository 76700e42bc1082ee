// The orbits of a row at 16 or 32 bits in AVX2 lanes: the kernel behind
// row_counts_avx2 (render/fast/row_kernels.h). The build compiles this
// file alone with -mavx2 on x86-64, and row_kernels.cpp calls it only
// after a check of the processor; elsewhere it is an empty stub. So that
// no code built for AVX2 ends up shared with other units, it includes
// nothing but the plain declarations of row_prep.h and the intrinsics,
// and keeps all it defines in an unnamed namespace.
//
// Each orbit has a 64-bit lane, four to a register. A value of B bits sits
// in the low 32 bits of its lane, where the signed 32 x 32 -> 64-bit
// multiplication reads it, so every product is exact. The escape test
// needs sr + si < 2^(B - 2), that is 4 (sr + si) below 2^B; fr and fi fit
// when 2^(B - 1) more is below 2^B; UT and UI when their sums before the
// shift, with 2^(B - 1 + F) more, are below 2^(B + F). So one OR of all
// of them, with nothing from bit B up, says the iteration has completed.
// A lane that fails the escape test and one whose values do not fit end
// alike, with the count of the iterations completed before.
//
// The step, exactly as orbit_at forms it, for a lane whose point has
// passed the escape test (|UR|, |UI| < 2^(B - 3), so sr, si < 2^(B - 2)
// and no product reaches 2^60):
// - fr = sr - 3 si - 3 Re(a^2) and fi = si - 3 sr + 3 Re(a^2);
// - xr = fr UR + 3 Im(a^2) UI + BR 2^F, whose shift by F is UT;
// - xi = (BI + 1) 2^F - 1 - (fi UI + 3 Im(a^2) UR), whose shift is UI:
//   floor((-1 - x) / 2^F) is -1 - floor(x / 2^F).
// The logical shifts leave UT and UI in the low 32 bits, all the
// multiplication reads.
//
// Most orbits of most pictures end within a few steps, so the first
// passes run over all orbits of the row, one iteration a pass, and move
// those going on together after each (stream compaction). The orbits left
// after them go to lanes that keep them until they end and then take the
// next (lanes in registers, four registers side by side), where a long
// orbit no longer pays for the moves. Lanes that no longer hold an orbit
// hold u = a = b = 0, which stays put.
#include "render/fast/row_prep.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstdint>
#include <utility>

namespace {

// Orbits, structure of arrays: N of them at most.
template <int N>
struct OrbitSet {
    int n = 0;
    alignas(32) std::int64_t ur[N], ui[N];  // the point
    alignas(32) std::int64_t arai6[N];      // 3 Im(a^2)
    alignas(32) std::int64_t a3[N];         // 3 Re(a^2)
    alignas(32) std::int64_t kr[N];         // BR 2^F
    alignas(32) std::int64_t ki[N];         // (BI + 1) 2^F - 1
    alignas(32) std::int64_t idx[N];        // the sample of the row
};

// The orbits of a row going on, one register to spare at the end (a whole
// register is stored at the end of a list).
using Orbits = OrbitSet<kRowPrepMax + 4>;

inline __m256i ld(const std::int64_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
inline void st(std::int64_t* p, __m256i v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}
inline void stu(std::int64_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// One iteration of four lanes whose constants are at c in o: the new
// point into ur, ui, and an OR whose bits from B up are clear in the
// lanes that completed it. The new point takes two multiplications, an
// addition or two and a shift after fr and fi; the checks go beside.
template <int B, class Set>
inline __m256i lane_step(__m256i& ur, __m256i& ui, const Set& o, int c) {
    constexpr int F = B - 4;
    const __m256i bias = _mm256_set1_epi64x(std::int64_t{1} << (B - 1));
    const __m256i bias_f = _mm256_set1_epi64x(std::int64_t{1} << (B - 1 + F));
    const __m256i three = _mm256_set1_epi64x(3);
    const __m256i sr = _mm256_srli_epi64(_mm256_mul_epi32(ur, ur), F);
    const __m256i si = _mm256_srli_epi64(_mm256_mul_epi32(ui, ui), F);
    const __m256i out = _mm256_slli_epi64(_mm256_add_epi64(sr, si), 2);
    // 3 si and 3 sr from the multiplier, which has room to spare: they are
    // below 2^32 wherever it matters (larger ones fail the escape test).
    const __m256i a3 = ld(o.a3 + c);
    const __m256i fr = _mm256_sub_epi64(_mm256_sub_epi64(sr, a3), _mm256_mul_epi32(si, three));
    const __m256i fi = _mm256_sub_epi64(_mm256_add_epi64(si, a3), _mm256_mul_epi32(sr, three));
    const __m256i a6 = ld(o.arai6 + c);
    const __m256i xr = _mm256_add_epi64(_mm256_mul_epi32(fr, ur),
                                        _mm256_add_epi64(_mm256_mul_epi32(a6, ui), ld(o.kr + c)));
    const __m256i xi = _mm256_sub_epi64(
        ld(o.ki + c), _mm256_add_epi64(_mm256_mul_epi32(fi, ui), _mm256_mul_epi32(a6, ur)));
    ur = _mm256_srli_epi64(xr, F);
    ui = _mm256_srli_epi64(xi, F);
    const __m256i f = _mm256_or_si256(_mm256_add_epi64(fr, bias), _mm256_add_epi64(fi, bias));
    const __m256i t = _mm256_srli_epi64(
        _mm256_or_si256(_mm256_add_epi64(xr, bias_f), _mm256_add_epi64(xi, bias_f)), F);
    return _mm256_or_si256(_mm256_or_si256(out, f), t);
}

// Bit l set for every lane l of the four that completed its iteration.
template <int B>
inline unsigned lanes_ok(__m256i acc) {
    const __m256i high = _mm256_set1_epi64x(-(std::int64_t{1} << B));
    const __m256i fail = _mm256_and_si256(acc, high);
    return static_cast<unsigned>(
        _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(fail, _mm256_setzero_si256()))));
}

// For every set of four 64-bit lanes: the 32-bit lanes that move them to
// the front, in order.
struct Picks {
    alignas(32) std::int32_t p[16][8];
};
constexpr Picks picks() {
    Picks t{};
    for (int m = 0; m < 16; ++m) {
        int j = 0;
        for (int l = 0; l < 4; ++l) {
            if ((m >> l & 1) != 0) {
                t.p[m][2 * j] = 2 * l;
                t.p[m][2 * j + 1] = 2 * l + 1;
                ++j;
            }
        }
        for (; j < 4; ++j) {
            t.p[m][2 * j] = t.p[m][2 * j + 1] = 0;
        }
    }
    return t;
}
constexpr Picks kPicks = picks();

// The orbits of prep with their constants at width B.
template <int B>
void orbits_of(const RowPrep& p, Orbits& o) {
    constexpr int F = B - 4;
    for (int q = 0; q < p.n; ++q) {
        o.ur[q] = p.UR[q];
        o.ui[q] = p.UI[q];
        o.arai6[q] = p.ARAI6[q];
        o.a3[q] = 3 * p.AR2_AI2[q];
        o.kr[q] = p.BR[q] * (std::int64_t{1} << F);
        o.ki[q] = (p.BI[q] + 1) * (std::int64_t{1} << F) - 1;
        o.idx[q] = p.idx[q];
    }
    // The lanes past the last orbit compute from defined values.
    for (int q = p.n; q < p.n + 4; ++q) {
        o.ur[q] = o.ui[q] = o.arai6[q] = o.a3[q] = o.kr[q] = o.idx[q] = 0;
        o.ki[q] = (std::int64_t{1} << F) - 1;
    }
    o.n = p.n;
}

// Iteration P of every orbit of o, those going on moved to the front (a
// register is read before anything is stored at or past it, and what is
// stored for it ends within it); the others' counts to count. In the last
// one, which the limit allows, every orbit ends.
template <int B>
void orbits_pass(Orbits& o, std::int32_t P, bool last, std::int32_t* count) {
    int n_next = 0;
    for (int k = 0; k < o.n; k += 4) {
        const unsigned valid = o.n - k >= 4 ? 0xFu : (1u << (o.n - k)) - 1;
        __m256i ur = ld(o.ur + k), ui = ld(o.ui + k);
        const unsigned ok = lanes_ok<B>(lane_step<B>(ur, ui, o, k)) & valid;
        const unsigned go = last ? 0 : ok;
        // Every lane's count as if it ended here: those going on write
        // theirs again later.
        const int in_reg = o.n - k >= 4 ? 4 : o.n - k;
        for (int l = 0; l < in_reg; ++l) {
            count[o.idx[k + l]] = P - 1 + static_cast<std::int32_t>(ok >> l & 1);
        }
        if (go == 0xFu && n_next == k) {
            st(o.ur + k, ur);
            st(o.ui + k, ui);
            n_next += 4;
        } else if (go != 0) {
            const __m256i pick = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPicks.p[go]));
            const auto move = [&](std::int64_t* a, __m256i v) {
                stu(a + n_next, _mm256_permutevar8x32_epi32(v, pick));
            };
            move(o.arai6, ld(o.arai6 + k));
            move(o.a3, ld(o.a3 + k));
            move(o.kr, ld(o.kr + k));
            move(o.ki, ld(o.ki + k));
            move(o.idx, ld(o.idx + k));
            move(o.ur, ur);
            move(o.ui, ui);
            n_next += __builtin_popcount(go);
        }
    }
    o.n = n_next;
}

// The lanes of G registers, with the orbits they hold.
template <int G>
struct Lanes {
    static constexpr int kLanes = 4 * G;
    OrbitSet<kLanes> held;       // lane l's point (while lanes are refilled) and constants at l
    std::int64_t start[kLanes];  // the pass of its first iteration, less what it had done before
    std::int32_t idx[kLanes];    // its sample; -1: no orbit
};

// Lane l takes orbit q of o (none when q is past the last), whose
// iterations so far count as passes before pass j.
template <int B, int G>
inline void lane_take(Lanes<G>& w, int l, const Orbits& o, int q, std::int64_t j,
                      std::int32_t done) {
    OrbitSet<Lanes<G>::kLanes>& h = w.held;
    if (q < o.n) {
        h.ur[l] = o.ur[q];
        h.ui[l] = o.ui[q];
        h.arai6[l] = o.arai6[q];
        h.a3[l] = o.a3[q];
        h.kr[l] = o.kr[q];
        h.ki[l] = o.ki[q];
        w.start[l] = j - done;
        w.idx[l] = static_cast<std::int32_t>(o.idx[q]);
    } else {
        // u = 0 stays 0 with UI from (BI + 1) 2^F - 1 for BI = 0.
        h.ur[l] = h.ui[l] = h.arai6[l] = h.a3[l] = h.kr[l] = 0;
        h.ki[l] = (std::int64_t{1} << (B - 4)) - 1;
        w.start[l] = 0;
        w.idx[l] = -1;
    }
}

// The orbits of o, each of which has completed done iterations, to their
// ends in lanes.
template <int B, int G>
void lanes_run(const Orbits& o, std::int32_t done, std::int32_t limit, std::int32_t* count) {
    constexpr int kLanes = Lanes<G>::kLanes;
    Lanes<G> w;
    OrbitSet<kLanes>& held = w.held;
    int q = 0, live = 0;
    for (int l = 0; l < kLanes; ++l) {
        lane_take<B>(w, l, o, q, 0, done);
        if (q < o.n) {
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
        ur[g] = ld(held.ur + 4 * g);
        ui[g] = ld(held.ui + 4 * g);
    }
    const __m256i high = _mm256_set1_epi64x(-(std::int64_t{1} << B));
    std::int64_t j_lim = first_limit();
    for (std::int64_t j = 0; live > 0; ++j) {
        // The G steps written out one after the other (a loop over them
        // would keep the points in memory), and the OR of their checks.
        __m256i acc[G];
        __m256i any = _mm256_setzero_si256();
        [&]<int... g>(std::integer_sequence<int, g...>) {
            ((acc[g] = lane_step<B>(ur[g], ui[g], held, 4 * g)), ...);
            ((any = _mm256_or_si256(any, acc[g])), ...);
        }
        (std::make_integer_sequence<int, G>{});
        if (_mm256_testz_si256(any, high) != 0 && j != j_lim) {
            continue;
        }
        // Some lane ends in this pass: its count, and the next orbit into it.
        for (int g = 0; g < G; ++g) {
            const unsigned ok = lanes_ok<B>(acc[g]);
            bool moved = false;
            for (int k = 0; k < 4; ++k) {
                const int l = 4 * g + k;
                if (w.idx[l] < 0) {
                    continue;
                }
                const auto n_done = static_cast<std::int32_t>(j - w.start[l] + 1);
                const bool completed = (ok >> k & 1) != 0;
                if (completed && n_done < limit) {
                    continue;
                }
                count[w.idx[l]] = completed ? n_done : n_done - 1;
                if (!moved) {
                    st(held.ur + 4 * g, ur[g]);
                    st(held.ui + 4 * g, ui[g]);
                    moved = true;
                }
                lane_take<B>(w, l, o, q, j + 1, done);
                if (q < o.n) {
                    ++q;
                } else {
                    --live;
                }
            }
            if (moved) {
                ur[g] = ld(held.ur + 4 * g);
                ui[g] = ld(held.ui + 4 * g);
            }
        }
        j_lim = first_limit();
    }
}

// The passes over all orbits that go first, while a pass still ends many.
constexpr std::int32_t kFirstPasses = 3;

template <int B>
void run(const RowPrep& p, std::int32_t limit, std::int32_t* count) {
    Orbits o;
    orbits_of<B>(p, o);
    std::int32_t P = 0;
    while (o.n > 0 && P < kFirstPasses && P < limit) {
        ++P;
        orbits_pass<B>(o, P, P == limit, count);
    }
    if (o.n > 0) {
        lanes_run<B, 4>(o, P, limit, count);
    }
}

}  // namespace

void row_lanes_avx2(const RowPrep& prep, int bits, std::int32_t ITERMAX, std::int32_t* count) {
    if (bits == 16) {
        run<16>(prep, ITERMAX, count);
    } else {
        run<32>(prep, ITERMAX, count);
    }
}

extern const bool kRowAvx2Built = true;

#else

void row_lanes_avx2(const RowPrep&, int, std::int32_t, std::int32_t*) {}

extern const bool kRowAvx2Built = false;

#endif
