// The axis erase is a full-screen pass after every picture; the grid is drawn
// before every picture.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/state.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/axis.h"

namespace {

// Graphics open on a w x h screen with its layout, and a half-covered map.
void OPEN(int w, int h, LAYOUTTYP layout) {
    HLRESET();
    SCRCUSTOM(w, h);
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    DETECTGRAPH(driver, mode);
    INITGRAPH(driver, mode, "");
    ONCE.LAYOUT = layout;
    std::uint32_t seed = 1;
    for (auto& b : PIC.AHIDE.B) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
}

void LAYOUTARG(const benchmark::State& st, int& w, int& h, LAYOUTTYP& L) {
    if (st.range(0) == 1024) {
        w = 1024;
        h = 768;
        L = {256, 256, 512};
    } else {
        w = 640;
        h = 480;
        L = {238, 82, 359};
    }
}

void BM_AXISERASE(benchmark::State& st) {
    int w = 0;
    int h = 0;
    LAYOUTTYP L;
    LAYOUTARG(st, w, h, L);
    OPEN(w, h, L);
    for (auto _ : st) {
        AXISERASE();
        benchmark::DoNotOptimize(SCRPIXELS());
    }
    st.SetItemsProcessed(st.iterations() * w * h);
    CLOSEGRAPH();
}
BENCHMARK(BM_AXISERASE)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_AXISDRAW(benchmark::State& st) {
    int w = 0;
    int h = 0;
    LAYOUTTYP L;
    LAYOUTARG(st, w, h, L);
    OPEN(w, h, L);
    for (auto _ : st) {
        AXISDRAW();
        benchmark::DoNotOptimize(SCRPIXELS());
    }
    CLOSEGRAPH();
}
BENCHMARK(BM_AXISDRAW)->Arg(640)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
