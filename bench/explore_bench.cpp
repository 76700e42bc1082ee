// One step of explore mode: a key moves the view by a tenth of the edge and
// the new view is drawn whole, as the mode draws it (cleared, caption, grid,
// the points on the wave sweep), into a canvas of its own.
//
// BM_EXPLORE_STEP/n/threads moves picture n at 640 x 480 right and left in
// turn, so each step draws a view that differs from the one before, on
// threads threads (0: every core; 1: one, which is what the browser page
// has). It reports the median step (median_ms) and the share of one display
// refresh of 16.7 ms it takes (refresh = median_ms / 16.7).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "brief.h"
#include "common/consts.h"
#include "explore/view.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/axis.h"
#include "render/context.h"
#include "render/sweep.h"

namespace {

void BM_EXPLORE_STEP(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DrawingOptions o;
    o.threads = static_cast<int>(state.range(1));
    DrawingContext ctx(o);
    const Layout l = screen_layout(639, 479);
    CanvasImage image(640, 480);
    auto maps = std::make_unique<SweepBuffers>();
    PictureParams view = preset(n);
    int sign = +1;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const ViewChange moved = move_view(view, ViewAxis::ReA, sign, false, l.PLEN);
        view = moved.view;
        const Picture pic = make_picture(view, l);
        const Canvas c = image.canvas();
        canvas_clear(c);
        canvas_text(c, COLAXIS, 0, 0, "Bild 1");
        axis_draw(pic, c);
        draw_picture(pic, maps->on(c), ctx, [](const SliceReport&) { return SliceNext::Go; });
        const double step =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        ms.push_back(step);
        state.SetIterationTime(step / 1000);
        sign = -sign;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["refresh"] = median / 16.7;
}

void step_args(benchmark::internal::Benchmark* b) {
    for (const int threads : {0, 1}) {
        for (int n = 1; n <= 7; ++n) {
            b->Args({n, threads});
        }
    }
}

BENCHMARK(BM_EXPLORE_STEP)
    ->Apply(step_args)
    ->ArgNames({"picture", "threads"})
    ->Iterations(full_or_brief(31, 3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
