// Walks of views with and without the cache of escape counts
// (render/fast/count_table.h), side by side in one run.
//
// BM_WALK/picture/w/h/threads walks 20 moves by a tenth of the edge from
// picture n (1 ... 7 the built-in ones, 8 examples/deep_band.toml) on a
// w x h screen, drawing on threads threads (0: every core): a square, five
// moves along Re a, five along Im a and five back along each. A tenth of the
// edge is round(PLEN / 10) sample steps, so that every view's samples lie
// on the lattice of the one before: Re a (Im a) of the first sample moves by
// that many times XSTEP (YSTEP), in fixed point. Each view is drawn in
// these ways, each drawing after a real 50 ms wait, as a key of explore mode
// follows one:
//
//   cold_ms   the program's drawing as the picture cycle and the render tool
//             draw (no cache);
//   warm_ms   the drawing with the cache that drew every view before, as
//             the program uses it: it stands aside after a drawing of short
//             orbits (CountTable::end_drawing);
//   always_ms the same with a cache that is always used (pays_from 0),
//             beside the first hits too;
//   empty_ms  the drawing with a cache of the same size that is always used,
//             emptied (clear) before: what a drawing that finds nothing and
//             keeps everything costs;
//   first_ms  for the first view only: the drawing with a new cache as the
//             program makes it (which stands aside for the first drawing),
//             while the system gives the cache's pages.
//
// The medians over the walk (the first view left out of warm_ms, which has
// nothing before it), the ratios warm = cold_ms / warm_ms, always =
// cold_ms / always_ms and empty = empty_ms / cold_ms, the part of the
// tested samples whose counts came from the cache (reused_pct,
// always_reused_pct) and, of the warm drawings, the part whose outcome the
// first hits of the view before told (known_pct). The cache has the size
// of the setting (CUBIC3D_REUSE_MIB, 256 MiB by default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/state.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "platform/canvas.h"
#include "render/fast/count_table.h"
#include "render/fast/pool.h"
#include "render/sweep.h"
#include "volume/drawing.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 20;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds for drawing pic onto to on threads threads, with reuse when
// it is not null, after a real 50 ms wait (the cores idle, the pool's
// threads asleep, as when a key comes).
double draw_ms(const Picture& pic, const SweepTarget& to, int threads, CountTable* reuse,
               SweepStats& st) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Clock::time_point t0 = Clock::now();
    st = draw_picture(pic, to, threads, {}, reuse);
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
        p.XBEG_R = (f.XBEG + steps * std::int32_t{f.XSTEP}) / 4096.0;
    } else {
        p.YBEG_R = (f.YBEG + steps * std::int32_t{f.YSTEP}) / 4096.0;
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
    const PictureParams start = start_view(n);
    if (start.LEN_R == 0) {
        state.SkipWithError("cannot read " C3_EXAMPLES "/deep_band.toml");
        return;
    }
    const std::size_t bytes = count_table_bytes_setting();
    const Layout layout = screen_layout(static_cast<std::int16_t>(state.range(1) - 1),
                                        static_cast<std::int16_t>(state.range(2) - 1));
    const int threads = pool_threads(static_cast<int>(state.range(3)));
    CanvasImage image(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const auto maps = std::make_unique<SweepBuffers>();
    const SweepTarget to = maps->on(image.canvas());
    std::vector<double> cold, warm, warm_always, empty, first;
    std::uint64_t tested = 0, reused = 0, known = 0, tested_always = 0, reused_always = 0;
    for (auto _ : state) {
        // The caches of the other drawings first, once the system has given
        // their pages; then the one of the warm drawings, as the program
        // makes its cache: the system gives its pages while the first view
        // is drawn.
        CountTable other(bytes, 0), always(bytes, 0);
        while (!other.given() || !always.given()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        CountTable cache(bytes);
        PictureParams view = start;
        for (int i = 0; i <= kMoves; ++i) {
            const Picture pic = make_picture(view, layout);
            SweepStats st;
            cold.push_back(draw_ms(pic, to, threads, nullptr, st));
            const double w = draw_ms(pic, to, threads, &cache, st);
            if (i > 0) {
                warm.push_back(w);
                tested += st.tested;
                reused += st.reused;
                known += st.known;
            }
            const double a = draw_ms(pic, to, threads, &always, st);
            if (i > 0) {
                warm_always.push_back(a);
                tested_always += st.tested;
                reused_always += st.reused;
            }
            if (i == 0) {
                CountTable fresh(bytes);
                first.push_back(draw_ms(pic, to, threads, &fresh, st));
            }
            other.clear();
            empty.push_back(draw_ms(pic, to, threads, &other, st));
            if (i < kMoves) {
                view = moved(view, layout.PLEN, i);
            }
        }
        state.SetIterationTime(median(warm) / 1000);
    }
    const double cold_ms = median(cold), warm_ms = median(warm), empty_ms = median(empty);
    state.counters["cold_ms"] = cold_ms;
    state.counters["warm_ms"] = warm_ms;
    state.counters["empty_ms"] = empty_ms;
    state.counters["first_ms"] = median(first);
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
                b->Args({n, w, h, threads});
            }
        }
    }
}

BENCHMARK(BM_WALK)
    ->Apply(walk_args)
    ->ArgNames({"picture", "w", "h", "threads"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
