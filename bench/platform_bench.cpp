// The platform core on the hot paths: PUTPIXEL is called once per plotted
// sample, LINE by the axis grid, and the headless key script must play long
// scenarios in time linear in their length.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"

namespace {

void open_vga() {
    headless_reset();
    std::int16_t driver = VGA, mode = VGAHI;
    INITGRAPH(driver, mode, "");
}

// One full screen of pixels per iteration.
void BM_PUTPIXEL(benchmark::State& st) {
    open_vga();
    for (auto _ : st) {
        for (std::int16_t y = 0; y < 480; ++y) {
            for (std::int16_t x = 0; x < 640; ++x) {
                PUTPIXEL(x, y, static_cast<std::int16_t>((x ^ y) & 15));
            }
        }
        benchmark::DoNotOptimize(screen_pixels());
    }
    st.SetItemsProcessed(st.iterations() * 640 * 480);
}
BENCHMARK(BM_PUTPIXEL);

// Lines across the screen, half of each off it.
void BM_LINE(benchmark::State& st) {
    open_vga();
    std::int16_t i = 0;
    for (auto _ : st) {
        LINE(-320, static_cast<std::int16_t>(i % 480), 959,
             static_cast<std::int16_t>(479 - i % 480));
        ++i;
        benchmark::DoNotOptimize(screen_pixels());
    }
}
BENCHMARK(BM_LINE);

// A scenario of n scripted keys, one every 10 ms of virtual time, read one by one.
void BM_KEYSCRIPT(benchmark::State& st) {
    const auto n = static_cast<int>(st.range(0));
    for (auto _ : st) {
        headless_reset();
        for (int k = 0; k < n; ++k) {
            headless_key(static_cast<std::uint64_t>(k) * 10,
                         static_cast<std::uint8_t>('a' + k % 26));
        }
        for (int k = 0; k < n; ++k) {
            DELAY(5);
            benchmark::DoNotOptimize(KEYPRESSED());
            benchmark::DoNotOptimize(READKEY());
        }
    }
    st.SetComplexityN(n);
}
BENCHMARK(BM_KEYSCRIPT)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace
