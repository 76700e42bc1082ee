// Explore mode's turned views: a cube turned with X, Y or Z and the views
// that follow from it, each drawn as explore mode draws it (cleared,
// caption, grid, points, time line), with its drawing context and default
// memories (first hits and count table).
//
// BM_EXPLORE_TURN/picture/threads/way, picture n at 640 x 480 on threads
// threads (0: every core):
//   way 0  the step of a turned view: the cube turned about x and then y
//          (stood on another corner, Re b along y and Im a upright in the
//          pictures that run Re b down), then moved by a tenth of the edge
//          along Re a, right and left in turn, as BM_EXPLORE_STEP moves
//          the cube as it stands;
//   way 1  the turn itself: every view a quarter turn from the one before,
//          about z, x, y, z, ... so that each is another view of the same
//          samples.
// Each iteration is one view; it reports the median view (median_ms) and
// its share of a display refresh of 16.7 ms (refresh).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/drawing_settings.h"
#include "app/explore_play.h"
#include "explore/view.h"
#include "measure.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "volume/drawing.h"

namespace {

void BM_EXPLORE_TURN(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int way = static_cast<int>(state.range(2));
    DrawingOptions o = explore_drawing(DrawingSettings{});
    o.threads = static_cast<int>(state.range(1));
    DrawingContext ctx(o);
    const Layout l = screen_layout(639, 479);
    CanvasImage image(640, 480);
    auto maps = std::make_unique<SweepBuffers>();
    PictureParams view = preset(n);
    if (way == 0) {
        view = turn_view(view, CubeAxis::X, +1, l.PLEN).view;
        view = turn_view(view, CubeAxis::Y, +1, l.PLEN).view;
    }
    const auto draw = [&] {
        draw_explore_view(make_picture(view, l), n, maps->on(image.canvas()), ctx,
                          [] { return false; });
    };
    draw();
    constexpr CubeAxis kAbout[3] = {CubeAxis::Z, CubeAxis::X, CubeAxis::Y};
    int sign = +1;
    int turns = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const ViewChange c = way == 0 ? move_view(view, ViewAxis::ReA, sign, false, l.PLEN)
                                      : turn_view(view, kAbout[turns++ % 3], +1, l.PLEN);
        if (!c.refused.empty()) {
            state.SkipWithError(c.refused.c_str());
            break;
        }
        view = c.view;
        draw();
        const double t =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        ms.push_back(t);
        state.SetIterationTime(t / 1000);
        sign = -sign;
    }
    if (ms.empty()) {
        return;
    }
    const double median = median_of(ms);
    state.counters["median_ms"] = median;
    state.counters["refresh"] = median / kRefreshMs;
}

void turn_args(benchmark::internal::Benchmark* b) {
    for (const int way : {0, 1}) {
        for (int n = 1; n <= 7; ++n) {
            b->Args({n, 0, way});
        }
    }
}

BENCHMARK(BM_EXPLORE_TURN)
    ->Apply(turn_args)
    ->ArgNames({"picture", "threads", "way"})
    ->Iterations(31)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
