// One step of explore mode: a key moves the view by a tenth of the edge and
// the new view is drawn whole, as the mode draws it (cleared, caption, grid,
// the points on the wave sweep), into a canvas of its own; and the memory
// explore mode's drawing holds (BM_EXPLORE_MEMORY, below).
//
// BM_EXPLORE_STEP/n/threads moves picture n at 640 x 480 right and left in
// turn, so each step draws a view that differs from the one before, on
// threads threads (0: every core; 1: one, which is what the browser page
// has). It reports the median step (median_ms) and the share of one display
// refresh of 16.7 ms it takes (refresh = median_ms / 16.7).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/drawing_settings.h"
#include "brief.h"
#include "common/consts.h"
#include "explore/view.h"
#include "measure.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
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
    const double median = median_of(ms);
    state.counters["median_ms"] = median;
    state.counters["refresh"] = median / kRefreshMs;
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

namespace {

// BM_EXPLORE_MEMORY/pictures: the resident size of a process that draws as
// explore mode draws, with its drawing context (explore_drawing of the
// settings: the first hits, and the count table of CUBIC3D_REUSE_MIB), on
// every core: 1024 x 768, each picture from its start view moved by a tenth
// of the edge five times right, five up, five left, five down, and five
// times along Re b up and down, every view drawn whole. pictures 0: the seven built-in ones one
// after the other (what the program's explore mode shows with N); 1: the heavy picture of
// examples/deep_band.toml. It runs in a child process of its own, so that nothing the benchmarks
// before it left counts: start_mib is the child's resident size before its context is made,
// peak_mib the most it was resident at any moment (VmHWM), table_mib what the count table had grown
// to at the end.
std::vector<PictureParams> memory_pictures(int which) {
    if (which == 0) {
        std::vector<PictureParams> all;
        for (int n = 1; n <= 7; ++n) {
            all.push_back(preset(n));
        }
        return all;
    }
    PictureFile file = read_picture_file(C3_EXAMPLES "/deep_band.toml");
    return file.pictures;
}

struct MemoryFigures {
    double start_kib = 0, peak_kib = 0, table_bytes = 0;
};

MemoryFigures explore_memory(const std::vector<PictureParams>& pictures) {
    MemoryFigures m;
    m.start_kib = status_kib("VmRSS");
    const Layout l = screen_layout(1023, 767);
    DrawingContext ctx(explore_drawing(drawing_settings()));
    CanvasImage image(1024, 768);
    auto maps = std::make_unique<SweepBuffers>();
    const int moves = full_or_brief(5, 1);
    for (const PictureParams& p : pictures) {
        PictureParams view = p;
        for (const auto& [axis, sign] :
             {std::pair{ViewAxis::ReA, +1}, std::pair{ViewAxis::ImA, +1},
              std::pair{ViewAxis::ReA, -1}, std::pair{ViewAxis::ImA, -1},
              std::pair{ViewAxis::ReB, +1}, std::pair{ViewAxis::ReB, -1}}) {
            for (int k = 0; k < moves; ++k) {
                draw_picture(make_picture(view, l), maps->on(image.canvas()), ctx);
                view = move_view(view, axis, sign, false, l.PLEN).view;
            }
        }
    }
    m.peak_kib = status_kib("VmHWM");
    if (const CountTable* t = ctx.count_table()) {
        m.table_bytes = static_cast<double>(t->capacity()) * sizeof(std::int32_t);
    }
    return m;
}

void BM_EXPLORE_MEMORY(benchmark::State& state) {
    const std::vector<PictureParams> pictures = memory_pictures(static_cast<int>(state.range(0)));
    if (pictures.empty()) {
        state.SkipWithError("cannot read " C3_EXAMPLES "/deep_band.toml");
        return;
    }
    MemoryFigures m;
    for (auto _ : state) {
        int pipe_fd[2];
        if (pipe(pipe_fd) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_fd[0]);
            const MemoryFigures got = explore_memory(pictures);
            const ssize_t wrote = write(pipe_fd[1], &got, sizeof got);
            _exit(wrote == static_cast<ssize_t>(sizeof got) ? 0 : 1);
        }
        close(pipe_fd[1]);
        const ssize_t got = child > 0 ? read(pipe_fd[0], &m, sizeof m) : -1;
        close(pipe_fd[0]);
        int status = 0;
        if (child > 0) {
            waitpid(child, &status, 0);
        }
        if (got != static_cast<ssize_t>(sizeof m) || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child process did not say");
            return;
        }
    }
    state.counters["start_mib"] = m.start_kib / 1024;
    state.counters["peak_mib"] = m.peak_kib / 1024;
    state.counters["table_mib"] = m.table_bytes / (1 << 20);
}

BENCHMARK(BM_EXPLORE_MEMORY)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"pictures"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
