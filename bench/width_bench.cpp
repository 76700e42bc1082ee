// Orbit steps a second at 16, 32 and 64 bits, one thread, beside the
// compute bound of each width on this machine.
//
// BM_WIDTH/bits/kernel/view runs the row kernel (kernel 0: the fastest for
// the width, 1: the AVX2 lanes of 16 and 32 bits, 2: the 64-bit orbits
// side by side, 3: the portable row) over the rows of a view scaled exactly to the width:
// view 0 is the heavy picture of BM_HEAVY (examples/deep_band.toml) at
// PLEN 256, a slice in eight, where nearly every orbit runs to the limit
// of 400; view 1 is preset 1 at PLEN 238, a slice in four, where most end
// within a few steps. Every sample is tested. steps_per_s is the sum of
// the counts a second.
//
// bound is what the multiplier allows: its throughput for the kernel's
// multiplication (measured once by a tight loop of independent ones),
// times the orbits one multiplication serves, divided by the 6
// multiplications of a step: the signed 32 x 32 -> 64-bit vector
// multiplication of 4 lanes at 16 and 32 bits, the 64 x 64 -> 128-bit
// one of the integer unit at 64 bits (MULX, where there is one, which is
// limited by nothing but the multiplier); for the 16-bit lanes of the 16-bit
// sweep (the fastest kernel at 16 bits on AVX2), the 16 x 16-bit vector
// multiplications of 16 lanes. of_bound is the fraction of it reached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "common/orbit_rule.h"
#include "common/state.h"
#include "common/units.h"
#include "heavy_picture.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/presets.h"
#include "render/fast/orbit.h"
#include "render/fast/row_kernels.h"
#include "volume/row_samples.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Multiplications a second of a loop of independent ones, each kept
// alive by the compiler barrier after it.
#if defined(__x86_64__)
__attribute__((target("avx2"))) double vector_mul_rate() {
    __m256i a0 = _mm256_set1_epi64x(3), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0,
            a7 = a0, b = _mm256_set1_epi64x(5);
    constexpr long kRounds = 20000000;
    const auto t0 = Clock::now();
    for (long k = 0; k < kRounds; ++k) {
        a0 = _mm256_mul_epi32(a0, b);
        a1 = _mm256_mul_epi32(a1, b);
        a2 = _mm256_mul_epi32(a2, b);
        a3 = _mm256_mul_epi32(a3, b);
        a4 = _mm256_mul_epi32(a4, b);
        a5 = _mm256_mul_epi32(a5, b);
        a6 = _mm256_mul_epi32(a6, b);
        a7 = _mm256_mul_epi32(a7, b);
        asm volatile(""
                     : "+x"(a0), "+x"(a1), "+x"(a2), "+x"(a3), "+x"(a4), "+x"(a5), "+x"(a6),
                       "+x"(a7));
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return 8.0 * kRounds / s;
}

__attribute__((target("avx2"))) double vector_mul16_rate() {
    __m256i a0 = _mm256_set1_epi16(3), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0,
            a7 = a0, b = _mm256_set1_epi16(5);
    constexpr long kRounds = 20000000;
    const auto t0 = Clock::now();
    for (long k = 0; k < kRounds; ++k) {
        a0 = _mm256_madd_epi16(a0, b);
        a1 = _mm256_madd_epi16(a1, b);
        a2 = _mm256_madd_epi16(a2, b);
        a3 = _mm256_madd_epi16(a3, b);
        a4 = _mm256_mulhi_epi16(a4, b);
        a5 = _mm256_mulhi_epi16(a5, b);
        a6 = _mm256_mulhi_epi16(a6, b);
        a7 = _mm256_mulhi_epi16(a7, b);
        asm volatile(""
                     : "+x"(a0), "+x"(a1), "+x"(a2), "+x"(a3), "+x"(a4), "+x"(a5), "+x"(a6),
                       "+x"(a7));
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return 8.0 * kRounds / s;
}
#endif

// The 64 x 64 -> 128-bit multiplication: MULX where the processor has it,
// which takes any registers, so that nothing but the multiplications
// limits the loop; the one-operand IMUL otherwise.
#if defined(__x86_64__)
__attribute__((target("bmi2"))) double mulx_rate() {
    std::uint64_t l0, l1, l2, l3, l4, l5, h0, h1, h2, h3, h4, h5;
    const std::uint64_t b = 0x9E3779B97F4A7C15, c = 0xC2B2AE3D27D4EB4F;
    constexpr long kRounds = 20000000;
    const auto t0 = Clock::now();
    // Independent products of the same two factors: nothing waits for a result.
    for (long k = 0; k < kRounds; ++k) {
        asm volatile(
            "mulx %[b], %[l0], %[h0]\n\tmulx %[b], %[l1], %[h1]\n\t"
            "mulx %[b], %[l2], %[h2]\n\tmulx %[b], %[l3], %[h3]\n\t"
            "mulx %[b], %[l4], %[h4]\n\tmulx %[b], %[l5], %[h5]"
            : [l0] "=&r"(l0), [l1] "=&r"(l1), [l2] "=&r"(l2), [l3] "=&r"(l3), [l4] "=&r"(l4),
              [l5] "=&r"(l5), [h0] "=&r"(h0), [h1] "=&r"(h1), [h2] "=&r"(h2), [h3] "=&r"(h3),
              [h4] "=&r"(h4), [h5] "=&r"(h5)
            : [b] "r"(b), "d"(c));
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return 6.0 * kRounds / s;
}
#endif

double imul_rate() {
    std::int64_t a0 = 3, a1 = 5, a2 = 7, a3 = 9, a4 = 11, a5 = 13, a6 = 15, a7 = 17;
    std::int64_t b = 0x123456789;
    asm volatile("" : "+r"(b));
    constexpr long kRounds = 20000000;
    const auto t0 = Clock::now();
    // Each product's two halves folded into the next factor.
    const auto m = [&](std::int64_t& a) {
        const __int128 p = static_cast<__int128>(a) * b;
        a = static_cast<std::int64_t>(p) + static_cast<std::int64_t>(p >> 64);
    };
    for (long k = 0; k < kRounds; ++k) {
        m(a0);
        m(a1);
        m(a2);
        m(a3);
        m(a4);
        m(a5);
        m(a6);
        m(a7);
        asm volatile(""
                     : "+r"(a0), "+r"(a1), "+r"(a2), "+r"(a3), "+r"(a4), "+r"(a5), "+r"(a6),
                       "+r"(a7));
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return 8.0 * kRounds / s;
}

double scalar_mul128_rate() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("bmi2")) {
        return mulx_rate();
    }
#endif
    return imul_rate();
}

constexpr double kMulsPerStep = 6;

// The best of a few runs of a rate: the processor's clock may take a
// moment to rise.
template <class Rate>
double best_of(Rate&& rate) {
    double best = 0;
    for (int k = 0; k < 5; ++k) {
        const double r = rate();
        best = r > best ? r : best;
    }
    return best;
}

// The compute bound of a kernel, in orbit steps a second on one core.
double bound(int bits, int kernel) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        static const double v32 = best_of(vector_mul_rate);
        static const double v16 = best_of(vector_mul16_rate);
        if (bits == 16 && kernel == 0) {
            return v16 * 16 / kMulsPerStep;
        }
        if (bits <= 32) {
            return v32 * 4 / kMulsPerStep;
        }
    }
#endif
    static const double s128 = best_of(scalar_mul128_rate);
    return s128 / kMulsPerStep;
}

// The rows of view at width bits, every sample tested.
struct ViewRows {
    std::vector<RowSamples> rows;
};

ViewRows view_rows(int bits, int view) {
    static const std::uint8_t no_skip[kRowSamplesMax] = {};
    Layout l;
    l.PLEN = view == 0 ? 256 : 238;
    const Picture pic = make_picture(view == 0 ? kHeavyPicture : preset(1), l);
    const FixedFrame& f = pic.frame;
    const auto wide = [&](std::int32_t v) { return widen_units(v, 16, bits); };
    ViewRows v;
    for (int PZ = l.PLEN - 1; PZ >= 0; PZ -= view == 0 ? 8 : 4) {
        for (int PY = 0; PY < l.PLEN; ++PY) {
            RowSamples in;
            in.bits = bits;
            in.n = l.PLEN;
            in.AR = {wide(f.XBEG), wide(f.XSTEP)};
            in.AI = {wide(f.YBEG + PY * f.YSTEP), 0};
            in.BR = {wide(f.ZBEG + PZ * f.ZSTEP), 0};
            in.BI = {wide(f.TBEG), 0};
            in.rule = OrbitRule::MinusA;
            in.ITERMAX = pic.params.ITERMAX;
            in.skip = no_skip;
            in.keep_min = pic.params.ITERMIN;
            in.keep_max = pic.params.ITERMAX - 1;
            v.rows.push_back(in);
        }
    }
    return v;
}

void BM_WIDTH(benchmark::State& state) {
    const auto bits = static_cast<int>(state.range(0));
    const auto kernel = static_cast<int>(state.range(1));
    RowKernel fn = row_kernel(bits);
    if (kernel == 1) {
        fn = bits <= 32 && row_avx2_ok() ? row_counts_avx2 : nullptr;
    } else if (kernel == 2) {
        fn = bits == 64 ? row_counts_wide64 : nullptr;
    } else if (kernel == 3) {
        fn = row_counts_portable;
    }
    if (fn == nullptr) {
        state.SkipWithError("no such kernel for this width on this processor");
        return;
    }
    const ViewRows v = view_rows(bits, static_cast<int>(state.range(2)));
    std::uint64_t steps = 0;
    double seconds = 0;
    RowCounts o;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const RowSamples& in : v.rows) {
            fn(in, o);
            steps += o.iter_sum;
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double rate = static_cast<double>(steps) / seconds;
    state.counters["steps_per_s"] = rate;
    state.counters["bound"] = bound(bits, kernel);
    state.counters["of_bound"] = rate / bound(bits, kernel);
}

BENCHMARK(BM_WIDTH)
    ->Args({16, 0, 0})
    ->Args({16, 1, 0})
    ->Args({32, 0, 0})
    ->Args({64, 0, 0})
    ->Args({16, 0, 1})
    ->Args({16, 1, 1})
    ->Args({32, 0, 1})
    ->Args({64, 0, 1})
    ->Args({16, 3, 1})
    ->Args({32, 3, 1})
    ->Args({64, 3, 1})
    ->ArgNames({"bits", "kernel", "view"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
