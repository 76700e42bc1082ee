// Walks of views drawn with and without the memories of a drawing context
// (render/context.h: the first hits and the count table), side by side in
// one run.
//
// BM_WALK/picture/w/h/threads/bits walks 20 moves by a tenth of the edge
// from picture n (1 ... 7 the built-in ones, 8 examples/deep_band.toml),
// scaled exactly to a width of bits (16: as it is), on a w x h screen,
// drawing on threads threads (0: every core): a square, five
// moves along Re a, five along Im a and five back along each. A tenth of the
// edge is round(PLEN / 10) sample steps, so that every view's samples lie
// on the lattice of the one before: Re a (Im a) of the first sample moves by
// that many times XSTEP (YSTEP), in fixed point. Each view is drawn in
// these ways, each with a context of its own that drew every view before,
// each drawing after a real 50 ms wait, as a key of explore mode follows
// one:
//
//   cold_ms   the program's drawing as the picture cycle and the render tool
//             draw (no memories);
//   hits_ms   with the first hits alone;
//   warm_ms   with the first hits and the count table, as explore mode
//             draws: the table stands aside after a drawing of short
//             orbits (CountTable::end_drawing);
//   always_ms the same with a table that is always used (pays_from 0),
//             beside the first hits too;
//   empty_ms  with a table of the same size that is always used, both
//             memories emptied (forget) before: what a drawing that finds
//             nothing and keeps everything costs;
//   first_ms  for the first view only: the drawing with a new context as
//             explore mode makes it (whose table stands aside for the
//             first drawing).
//
// The medians over the walk (the first view left out of hits_ms and
// warm_ms, which have nothing before them), the ratios hits = cold_ms /
// hits_ms, warm = cold_ms / warm_ms, always = cold_ms / always_ms and
// empty = empty_ms / cold_ms, the part of the tested samples whose counts
// came from the table (reused_pct, always_reused_pct) and, of the warm
// drawings, the part whose outcome the first hits of the view before told
// (known_pct). The table has the size of the setting (CUBIC3D_REUSE_MIB,
// 256 MiB by default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/drawing_settings.h"
#include "brief.h"
#include "common/state.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "render/sweep.h"
#include "volume/drawing.h"

namespace {

using Clock = std::chrono::steady_clock;

// Moves of the walk (in the brief mode two).
const int kMoves = full_or_brief(20, 2);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds for drawing pic onto to with ctx, after a real 50 ms wait
// (the cores idle, the pool's threads asleep, as when a key comes).
double draw_ms(const Picture& pic, const SweepTarget& to, DrawingContext& ctx, SweepStats& st) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Clock::time_point t0 = Clock::now();
    st = draw_picture(pic, to, ctx, {});
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Move i (0 ... 19) of the walk: a square of five moves along Re a, five
// along Im a, five back along Re a and five back along Im a, each by a
// tenth of the edge in whole sample steps, so that the walk stays on the
// picture and ends where it began. A move the range refuses is left out.
PictureParams moved(const PictureParams& view, std::int16_t PLEN, int i) {
    PictureParams p = view;
    PictureParams q = view;
    const FixedFrame f = frame_of(q, PLEN);
    const int steps = std::max(1, (PLEN + 5) / 10) * (i / 10 == 0 ? 1 : -1);
    if (i / 5 % 2 == 0) {
        p.XBEG_R.units = f.XBEG + steps * f.XSTEP;
    } else {
        p.YBEG_R.units = f.YBEG + steps * f.YSTEP;
    }
    return picture_range_fault(p) ? view : p;
}

PictureParams start_view(int n) {
    if (n <= 7) {
        return preset(n);
    }
    PictureFile file = read_picture_file(C3_EXAMPLES "/deep_band.toml");
    return file.pictures.empty() ? PictureParams{} : file.pictures.front();
}

void BM_WALK(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const PictureParams start = picture_at_width(start_view(n), static_cast<int>(state.range(4)));
    if (start.LEN_R.units == 0) {
        state.SkipWithError("cannot read " C3_EXAMPLES "/deep_band.toml");
        return;
    }
    // Explore mode's context, on the threads asked for.
    DrawingOptions warm_options = explore_drawing(drawing_settings());
    warm_options.threads = static_cast<int>(state.range(3));
    DrawingOptions cold_options, hits_options = warm_options, always_options = warm_options;
    cold_options.threads = warm_options.threads;
    hits_options.count_table_bytes = 0;
    always_options.count_table_pays_from = 0;
    const Layout layout = screen_layout(static_cast<std::int16_t>(state.range(1) - 1),
                                        static_cast<std::int16_t>(state.range(2) - 1));
    CanvasImage image(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const auto maps = std::make_unique<SweepBuffers>();
    const SweepTarget to = maps->on(image.canvas());
    std::vector<double> cold, hits, warm, warm_always, empty, first;
    std::uint64_t tested = 0, reused = 0, known = 0, tested_always = 0, reused_always = 0;
    for (auto _ : state) {
        DrawingContext cold_ctx(cold_options), hits_ctx(hits_options);
        DrawingContext other(always_options), always(always_options);
        DrawingContext warm_ctx(warm_options);
        PictureParams view = start;
        for (int i = 0; i <= kMoves; ++i) {
            const Picture pic = make_picture(view, layout);
            SweepStats st;
            cold.push_back(draw_ms(pic, to, cold_ctx, st));
            const double h = draw_ms(pic, to, hits_ctx, st);
            if (i > 0) {
                hits.push_back(h);
            }
            const double w = draw_ms(pic, to, warm_ctx, st);
            if (i > 0) {
                warm.push_back(w);
                tested += st.tested;
                reused += st.reused;
                known += st.known;
            }
            const double a = draw_ms(pic, to, always, st);
            if (i > 0) {
                warm_always.push_back(a);
                tested_always += st.tested;
                reused_always += st.reused;
            }
            if (i == 0) {
                DrawingContext fresh(warm_options);
                first.push_back(draw_ms(pic, to, fresh, st));
            }
            other.forget();
            empty.push_back(draw_ms(pic, to, other, st));
            if (i < kMoves) {
                view = moved(view, layout.PLEN, i);
            }
        }
        state.SetIterationTime(median(warm) / 1000);
    }
    const double cold_ms = median(cold), hits_ms = median(hits), warm_ms = median(warm),
                 empty_ms = median(empty);
    state.counters["cold_ms"] = cold_ms;
    state.counters["hits_ms"] = hits_ms;
    state.counters["warm_ms"] = warm_ms;
    state.counters["empty_ms"] = empty_ms;
    state.counters["first_ms"] = median(first);
    state.counters["hits"] = cold_ms / hits_ms;
    state.counters["warm"] = cold_ms / warm_ms;
    state.counters["empty"] = empty_ms / cold_ms;
    const auto pct = [](std::uint64_t part, std::uint64_t whole) {
        return whole == 0 ? 0 : 100 * static_cast<double>(part) / static_cast<double>(whole);
    };
    state.counters["reused_pct"] = pct(reused, tested);
    state.counters["known_pct"] = pct(known, tested);
    state.counters["always_ms"] = median(warm_always);
    state.counters["always"] = cold_ms / median(warm_always);
    state.counters["always_reused_pct"] = pct(reused_always, tested_always);
}

void walk_args(benchmark::internal::Benchmark* b) {
    for (const int threads : {2, 0}) {
        for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1024, 768}}) {
            for (int n = 1; n <= 8; ++n) {
                b->Args({n, w, h, threads, 16});
            }
        }
    }
    // The same views at 32 and 64 bits, on 2 cores (the heavy one not at
    // 64 bits, where a walk would take minutes).
    for (const int bits : {32, 64}) {
        for (int n = 1; n <= (bits == 64 ? 7 : 8); ++n) {
            b->Args({n, 640, 480, 2, bits});
        }
    }
}

BENCHMARK(BM_WALK)
    ->Apply(walk_args)
    ->ArgNames({"picture", "w", "h", "threads", "bits"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
