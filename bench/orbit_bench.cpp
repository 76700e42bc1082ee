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

#include <algorithm>
#include <cstdint>
#include <thread>

#include "common/fixed.h"
#include "render/fast_orbit.h"
#include "render/orbit.h"

namespace {

// Preset 1's frame at PLEN = 238.
constexpr int PLEN = 238;
constexpr std::int32_t XBEG = -5120, YBEG = -5120, ZBEG = 5120, TBEG = 0;
constexpr std::int32_t XSTEP = 43, YSTEP = 43, ZSTEP = -43;
constexpr std::int16_t ITERMAX = 11;

void BM_ORBITPRESET1(benchmark::State& state) {
    std::int64_t sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (int pz = PLEN - 1; pz >= 0; --pz) {
            const std::int16_t BR = NARROW16(ZBEG + pz * ZSTEP);
            for (int py = 0; py < PLEN; ++py) {
                const std::int16_t AI = NARROW16(YBEG + py * YSTEP);
                for (int px = 0; px < PLEN; ++px) {
                    const std::int16_t AR = NARROW16(XBEG + px * XSTEP);
                    sum += ORBIT(AR, AI, BR, NARROW16(TBEG), false, ITERMAX);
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
    const std::uint8_t NOSKIP[ORBITROWMAX] = {};
    ORBITROWINTYP T;
    T.N = PLEN;
    T.XBEG = NARROW16(XBEG);
    T.XSTEP = NARROW16(XSTEP);
    T.BI = NARROW16(TBEG);
    T.ITERMAX = ITERMAX;
    T.SKIP = NOSKIP;
    T.KEEPMIN = 1;
    T.KEEPMAX = ITERMAX - 1;
    ORBITROWOUTTYP O;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int pz = PLEN - 1; pz >= PLEN - SLICES; --pz) {
            T.BR = NARROW16(ZBEG + pz * ZSTEP);
            for (int py = 0; py < PLEN; ++py) {
                T.AI = NARROW16(YBEG + py * YSTEP);
                ORBITROW(T, O);
                sum += O.ITERSUM;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_core"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * SLICES * PLEN * PLEN,
                           benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
}

BENCHMARK(BM_ORBITALLCORES)
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
