// The Julia panel beside explore mode's picture: what a move of the
// pointer costs.
//
// BM_JULIA/bits/kernel/threads/sample draws a 480 x 480 panel by picture
// 5's rule (limit 50, the band 9 to 49 plotted) with draw_julia, its
// sample scaled exactly to the width: kernel 0 the fastest rows for the
// width (the lanes), 1 the portable rows; threads 1, or 0 for every core;
// sample 0 the middle of picture 5's cube, a = 0.735 - 0.135i, b = 0.035,
// whose orbits end within two steps on average, or 1 a = 0.25 + 0.25i, b =
// 0.1 - 0.2i, whose filled set takes a sixth of the panel, 9 steps on
// average. ms is a panel's time; steps_per_s the sum of the counts a
// second. A move of the pointer draws one panel, so a panel within a
// display refresh (16.7 ms) follows the pointer as it moves.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "params/presets.h"
#include "render/context.h"
#include "render/julia.h"
#include "volume/julia.h"

namespace {

void BM_JULIA(benchmark::State& state) {
    const auto bits = static_cast<int>(state.range(0));
    const auto kernel = state.range(1) == 0 ? JuliaKernel::Fastest : JuliaKernel::Portable;
    DrawingOptions o;
    o.threads = static_cast<int>(state.range(2));
    DrawingContext ctx(o);
    JuliaRule rule = julia_rule(kPresets[4]);
    rule.bits = bits;
    const std::int64_t k = std::int64_t{1} << (bits - 16);
    const JuliaSample s = state.range(3) == 0 ? JuliaSample{3011 * k, -553 * k, 143 * k, 0}
                                              : JuliaSample{1024 * k, 1024 * k, 410 * k, -819 * k};
    const JuliaRegion r = julia_region_default(bits);
    PanelImage panel(480, 480);
    std::uint64_t steps = 0;
    for (auto _ : state) {
        steps += draw_julia(rule, s, r, panel, ctx, {}, kernel).iterations;
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_JULIA)
    ->ArgsProduct({{16, 32, 64}, {0, 1}, {1}, {0, 1}})
    ->Args({16, 0, 0, 0})
    ->Args({16, 1, 0, 0})
    ->Args({16, 0, 0, 1})
    ->Args({16, 1, 0, 1})
    ->ArgNames({"bits", "kernel", "threads", "sample"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
