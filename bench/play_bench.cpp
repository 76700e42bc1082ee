// Explore mode's play (P): the fixed parameter (Im b) one sample step a
// view, each view drawn as the player draws it, off the screen (cleared,
// caption, grid, points, time line), with explore mode's drawing context
// and its default memories (first hits and count table).
//
// BM_EXPLORE_PLAY/picture/threads/way plays picture n at 640 x 480 on
// threads threads (0: every core):
//   way 0  forward: each view drawn and its screen kept (packed);
//   way 1  back over the views of a forward play from their kept screens;
//   way 2  back over them drawn again, as without kept screens: what the
//          context's memories (the count table) save there.
// Picture 3 has no play (Im b is twice Re b there). Each iteration is one
// view; it reports the median view (median_ms), its share of a display
// refresh of 16.7 ms, the median time of keeping a screen (keep_ms, way 0)
// and the kept screens' size a view (kept_kb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/drawing_settings.h"
#include "app/explore_play.h"
#include "app/kept_screens.h"
#include "explore/view.h"
#include "measure.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "volume/drawing.h"

namespace {

constexpr int kViews = 31;

void BM_EXPLORE_PLAY(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int way = static_cast<int>(state.range(2));
    DrawingOptions o = explore_drawing(DrawingSettings{});
    o.threads = static_cast<int>(state.range(1));
    DrawingContext ctx(o);
    const Layout l = screen_layout(639, 479);
    CanvasImage image(640, 480);
    auto maps = std::make_unique<SweepBuffers>();
    KeptScreens kept(kKeptScreensBytes);
    PictureParams view = preset(n);
    const auto draw = [&] {
        draw_explore_view(make_picture(view, l), n, maps->on(image.canvas()), ctx,
                          [] { return false; });
    };
    const auto step = [&](int sign) {
        view = move_view(view, ViewAxis::ImB, sign, true, l.PLEN).view;
    };
    draw();
    kept.keep(view, n, image.pix, maps->AHIDE);
    if (way > 0) {
        // The forward play that the back one comes over.
        for (int i = 0; i < kViews; ++i) {
            step(+1);
            draw();
            kept.keep(view, n, image.pix, maps->AHIDE);
        }
    }
    std::vector<double> ms;
    std::vector<double> keep_ms;  // of them, keeping the screen
    for (auto _ : state) {
        step(way == 0 ? +1 : -1);
        const auto t0 = std::chrono::steady_clock::now();
        if (way == 1) {
            if (!kept.find(view, n, image.pix, maps->AHIDE)) {
                state.SkipWithError("a view of the play was not kept");
                break;
            }
        } else {
            draw();
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (way == 0) {
            kept.keep(view, n, image.pix, maps->AHIDE);
        }
        const auto t2 = std::chrono::steady_clock::now();
        const double t = std::chrono::duration<double, std::milli>(t2 - t0).count();
        keep_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ms.push_back(t);
        state.SetIterationTime(t / 1000);
    }
    if (ms.empty()) {
        return;
    }
    const double median = median_of(ms);
    if (way == 0) {
        state.counters["keep_ms"] = median_of(keep_ms);
    }
    state.counters["median_ms"] = median;
    state.counters["refresh"] = median / kRefreshMs;
    state.counters["kept_kb"] = static_cast<double>(kept.bytes()) / 1024.0 /
                                static_cast<double>(std::max<std::size_t>(1, kept.size()));
}

void play_args(benchmark::internal::Benchmark* b) {
    for (const int way : {0, 1, 2}) {
        for (const int threads : {2, 0}) {
            for (const int n : {1, 2, 4, 5, 6, 7}) {
                b->Args({n, threads, way});
            }
        }
    }
}

BENCHMARK(BM_EXPLORE_PLAY)
    ->Apply(play_args)
    ->ArgNames({"picture", "threads", "way"})
    ->Iterations(kViews)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
