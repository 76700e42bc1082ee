// Orbit tests per second: every sample of preset 1 at PLEN = 238, without
// hiding, 238^3 tests per pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/fixed.h"
#include "render/orbit.h"

namespace {

void BM_ORBITPRESET1(benchmark::State& state) {
    constexpr int PLEN = 238;
    constexpr std::int32_t XBEG = -5120, YBEG = -5120, ZBEG = 5120, TBEG = 0;
    constexpr std::int32_t XSTEP = 43, YSTEP = 43, ZSTEP = -43;
    constexpr std::int16_t ITERMAX = 11;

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

}  // namespace
