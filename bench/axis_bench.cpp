// The axis erase is a full-screen pass after every picture; the grid is drawn
// before every picture.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/picture_pass.h"
#include "common/state.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "testing/state_reset.h"

namespace {

// Graphics open on a w x h screen with its layout, and a half-covered map;
// the rest of the program's state as at start, whatever ran before.
void open(int w, int h, Layout layout) {
    headless_reset();
    state_reset();
    screen_custom(w, h);
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    DETECTGRAPH(driver, mode);
    INITGRAPH(driver, mode, "");
    once_state.layout = layout;
    std::uint32_t seed = 1;
    for (auto& b : picture_state.AHIDE.b) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
}

void layout_arg(const benchmark::State& st, int& w, int& h, Layout& l) {
    if (st.range(0) == 1024) {
        w = 1024;
        h = 768;
        l = {256, 256, 512};
    } else {
        w = 640;
        h = 480;
        l = {238, 82, 359};
    }
}

void BM_AXISERASE(benchmark::State& st) {
    int w = 0;
    int h = 0;
    Layout l;
    layout_arg(st, w, h, l);
    open(w, h, l);
    for (auto _ : st) {
        AXISERASE();
        benchmark::DoNotOptimize(screen_pixels());
    }
    st.SetItemsProcessed(st.iterations() * w * h);
    CLOSEGRAPH();
}
BENCHMARK(BM_AXISERASE)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_AXISDRAW(benchmark::State& st) {
    int w = 0;
    int h = 0;
    Layout l;
    layout_arg(st, w, h, l);
    open(w, h, l);
    for (auto _ : st) {
        AXISDRAW();
        benchmark::DoNotOptimize(screen_pixels());
    }
    CLOSEGRAPH();
}
BENCHMARK(BM_AXISDRAW)->Arg(640)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
