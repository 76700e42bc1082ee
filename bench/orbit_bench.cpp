// Orbit tests per second: every sample of preset 1 at PLEN = 238, without
// hiding, 238^3 tests per pass.
//
// BM_ORBITALLCORES runs the same tests (the top 24 slices a pass), a row at
// a time in the fast renderer's SIMD kernel, on one thread and then on every
// core at once, each thread on its own: per_core
// is what one thread does a second. Its ratio between the two runs is how
// much of its speed a core keeps when all of them work, the most that any
// drawing on all cores can reach per core on this machine.
//
// BM_ORBITKERNEL/kernel/heavy runs each build of the lane kernel on one
// thread over the rows of the heavy picture of BM_HEAVY
// (examples/deep_band.toml) at PLEN 256, every sample tested, a slice in
// eight (heavy:1), or over those of BM_ORBITALLCORES (heavy:0):
// steps_per_s is the orbit steps a second (the sum of the counts), the
// same work for every kernel.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "brief.h"
#include "common/fixed.h"
#include "common/state.h"
#include "heavy_picture.h"
#include "params/getparams.h"
#include "preset1_rows.h"
#include "render/fast/orbit.h"
#include "render/fast/pool.h"
#include "volume/orbit.h"

namespace {

using namespace preset1;

void BM_ORBITPRESET1(benchmark::State& state) {
    std::int64_t sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (int pz = PLEN - 1; pz >= 0; --pz) {
            const std::int16_t BR = narrow16(ZBEG + pz * ZSTEP);
            for (int py = 0; py < PLEN; ++py) {
                const std::int16_t AI = narrow16(YBEG + py * YSTEP);
                for (int px = 0; px < PLEN; ++px) {
                    const std::int16_t AR = narrow16(XBEG + px * XSTEP);
                    sum += orbit(AR, AI, BR, narrow16(TBEG), false, ITERMAX);
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{PLEN} * PLEN * PLEN);
    // The sum of the counts of one pass: the same on every machine.
    state.counters["counts"] = static_cast<double>(sum);
}

BENCHMARK(BM_ORBITPRESET1)->Unit(benchmark::kMillisecond);

void BM_ORBITALLCORES(benchmark::State& state) {
    constexpr int SLICES = 24;
    for (auto _ : state) {
        benchmark::DoNotOptimize(top_slices(SLICES));
    }
    state.counters["per_core"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * SLICES * PLEN * PLEN,
                           benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
}

BENCHMARK(BM_ORBITALLCORES)
    ->Threads(1)
    ->Threads(pool_threads(0))
    ->UseRealTime()
    ->MinTime(full_or_brief(1.0, 0.01))
    ->Unit(benchmark::kMillisecond);

void BM_ORBITKERNEL(benchmark::State& state) {
    const OrbitRowFn kernel = orbit_kernel(static_cast<OrbitKernel>(state.range(0)));
    if (kernel == nullptr) {
        state.SkipWithError("this processor cannot run that kernel");
        return;
    }
    constexpr std::int16_t kPlen = 256;
    PictureParams p = kHeavyPicture;
    const FixedFrame f = frame_of(p, kPlen);
    static const std::uint8_t no_skip[kOrbitRowMax] = {};
    OrbitRowIn t;
    t.n = kPlen;
    t.XBEG = f.XBEG;
    t.XSTEP = f.XSTEP;
    t.BI = f.TBEG;
    t.ITERMAX = p.ITERMAX;
    t.skip = no_skip;
    t.keep_min = p.ITERMIN;
    t.keep_max = narrow16(p.ITERMAX - 1);
    OrbitRowOut o;
    std::uint64_t steps = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            steps += top_slices(24, kernel);
            continue;
        }
        for (int PZ = kPlen - 1; PZ >= 0; PZ -= full_or_brief(8, 64)) {
            t.BR = narrow16(static_cast<std::int32_t>(f.ZBEG + PZ * f.ZSTEP));
            for (int PY = 0; PY < kPlen; ++PY) {
                t.AI = narrow16(static_cast<std::int32_t>(f.YBEG + PY * f.YSTEP));
                kernel(t, o);
                steps += o.iter_sum;
            }
        }
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ORBITKERNEL)
    ->ArgsProduct({{static_cast<int>(OrbitKernel::Portable), static_cast<int>(OrbitKernel::Avx2),
                    static_cast<int>(OrbitKernel::Wide)},
                   {1, 0}})
    ->ArgNames({"kernel", "heavy"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
