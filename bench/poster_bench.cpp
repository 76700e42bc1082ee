// Posters against the program's picture: what a sample costs in each, on
// one thread and on every core, side by side in one run.
//
// BM_POSTER draws picture 1 as the program does on a 640 x 480 screen
// (PLEN 238) and as a poster of 3840 x 2160 (1078 samples a side, the
// render tool's --samples 1078), in rounds: each round the picture three
// times and the poster once on one thread, held to one core (a core a
// round, as in BM_RENDER), then both the same on every core. Every drawing
// follows a real 50 ms wait. The medians (pic1_ms, picN_ms, post1_ms,
// postN_ms) and the ratios: cost1 and costN, what a sample of the poster
// costs against one of the picture on one thread and on every core (the
// time a sample of drawn slices, the same number of cores in both); xN,
// the poster on one thread against every core; pic_xN the same for the
// picture. In the brief mode the poster is 1280 x 720 (358 samples).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "brief.h"
#include "common/state.h"
#include "measure.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "platform/cores.h"
#include "render/context.h"
#include "render/poster.h"
#include "render/sweep.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class DrawFn>
double timed_ms(DrawFn&& draw) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Clock::time_point t0 = Clock::now();
    draw();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

DrawingOptions on_threads(int threads) {
    DrawingOptions o;
    o.threads = threads;
    return o;
}

void BM_POSTER(benchmark::State& state) {
    const std::vector<int> core_list = usable_cores();
    if (core_list.empty()) {
        state.SkipWithError("cannot tell which cores the process may use");
        return;
    }
    const Picture pic = make_picture(preset(1), screen_layout(639, 479));
    const int w = full_or_brief(3840, 1280), h = full_or_brief(2160, 720);
    const Picture poster =
        make_picture(preset(1), screen_layout(static_cast<std::int16_t>(w - 1),
                                              static_cast<std::int16_t>(h - 1), kPosterMax));
    CanvasImage image(640, 480), big(w, h);
    const auto maps = std::make_unique<SweepBuffers>();
    PosterBuffers poster_maps(poster.layout.PLEN);
    DrawingContext one(on_threads(1)), all(on_threads(0));
    std::vector<double> pic1, picN, post1, postN;
    SweepStats pic_st, post_st;
    const auto draw_pic = [&](DrawingContext& ctx) {
        return timed_ms([&] { pic_st = draw_picture(pic, maps->on(image.canvas()), ctx); });
    };
    const auto draw_poster_on = [&](DrawingContext& ctx) {
        return timed_ms([&] { post_st = draw_poster(poster, poster_maps, big.canvas(), ctx); });
    };
    std::size_t round = 0;
    for (auto _ : state) {
        keep_to_cores({core_list[round++ % core_list.size()]});
        for (int k = 0; k < 3; ++k) {
            pic1.push_back(draw_pic(one));
        }
        post1.push_back(draw_poster_on(one));
        keep_to_cores(core_list);
        for (int k = 0; k < 3; ++k) {
            picN.push_back(draw_pic(all));
        }
        postN.push_back(draw_poster_on(all));
        state.SetIterationTime(postN.back() / 1000);
    }
    const double p1 = median_of(pic1), pN = median_of(picN);
    const double q1 = median_of(post1), qN = median_of(postN);
    const auto samples = [](const SweepStats& st) { return static_cast<double>(st.samples); };
    state.counters["cores"] = static_cast<double>(core_list.size());
    state.counters["samples"] = static_cast<double>(poster.layout.PLEN);
    state.counters["pic1_ms"] = p1;
    state.counters["picN_ms"] = pN;
    state.counters["post1_ms"] = q1;
    state.counters["postN_ms"] = qN;
    state.counters["cost1"] = (q1 / samples(post_st)) / (p1 / samples(pic_st));
    state.counters["costN"] = (qN / samples(post_st)) / (pN / samples(pic_st));
    state.counters["xN"] = q1 / qN;
    state.counters["pic_xN"] = p1 / pN;
}

BENCHMARK(BM_POSTER)
    ->Iterations(full_or_brief(3, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
