// Orbit tests per second: every sample of preset 1 at PLEN = 238, without
// hiding, 238^3 tests per pass.
//
// BM_ORBITALLCORES runs the same tests (the top 24 slices a pass), a row at
// a time in the fast renderer's SIMD kernel, on one thread and then on every
// core at once, each thread on its own: per_core
// is what one thread does a second. Its ratio between the two runs is how
// much of its speed a core keeps when all of them work, the most that any
// drawing on all cores can reach per core on this machine.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/fixed.h"
#include "preset1_rows.h"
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
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
