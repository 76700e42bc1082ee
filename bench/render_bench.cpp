// Drawing the seven pictures: the reference sweep, the fast one on one
// thread and the fast one on every core, side by side in one run; and what
// the poll after every slice (where a window back end presents the
// progress) costs the drawing.
//
// BM_RENDER/n/w/h draws picture n on a w x h screen, opened once, in
// rounds: each round the reference slice in the slice loop and PICTURE on
// one thread, both held to one core, and then PICTURE on every core three
// times. Every drawing follows a wait, as a picture of the program does.
// It reports the median of each (ref_ms, fast1_ms, fastN_ms) and the
// ratios: x1 = ref / fast1 (the fast sweep on one thread), xN = fast1 /
// fastN (what all the cores add) and eff = xN / cores. Its own time is the
// fastN time.
//
// The cores of a virtual machine are not alike, nor is one core from one
// moment to the next: on the one these figures were first taken on, the
// same one-thread drawing took from 35 to 65 ms depending on the core and
// the moment. So the rounds go round the cores the process may use, one
// core a round, and the one-thread and all-core drawings of a round follow
// each other closely: the medians compare what one typical core does alone
// with what all of them do together at the same time. The best times
// (fast1best_ms, fastNbest_ms, eff_best) are reported too; the best
// one-thread time comes from the fastest core at its fastest moment.
//
// A core on its own may also run faster than it can while all of them work
// (a higher clock, or a host that gives a lone virtual core a physical one
// to itself). So each round draws on one thread once more while every
// other core runs orbit tests of its own (fast1load_ms): eff_load =
// fast1load / fastN / cores is what the drawing on all cores makes of
// what the cores give when all of them work, the part of eff that is the
// program's own.
//
// BM_HEAVY/w/h does the same for a picture of one's own that is far heavier
// than the presets (kHeavyPicture), in five rounds; its counters also give
// the orbit tests and steps of the drawing (tested, iterations).
//
// Where AVX2 is there, each round of both also draws on one thread with the
// orbit kernel that the program does not choose for the picture, in 32-bit
// lanes for the heavy one, in 16-bit lanes for the presets (fast1other_ms,
// x1_other).
//
// BM_POLL/w/h draws picture 5 as the program does (all cores) and reports
// how long the sweep spent outside the slices (the snapshot copy and the
// keyboard poll after every slice) against the time inside them: poll_pct.
// This file is also built on the SDL back end (c3benchsdl, with
// SDL_VIDEODRIVER=offscreen), where that poll presents the window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "brief.h"
#include "common/state.h"
#include "heavy_picture.h"
#include "platform/console.h"
#include "platform/core.h"
#include "platform/cores.h"
#include "platform/screen.h"
#include "preset1_rows.h"
#include "render/context.h"
#include "render/fast/orbit.h"
#include "render/sweep.h"
#include "testing/slice_sweep.h"
#include "testing/state_reset.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Start-up on a w x h screen, once for all the drawings of a case: the
// program opens its screen once, and a window opened and closed around
// every drawing would load the window system (an X server spends some 30
// ms of processor time on it) while the drawings run.
void open_screen(int w, int h) {
    state_reset();
    core_reset();
    screen_custom(w, h);
    PROGINIT();
}

// Milliseconds for the sweep of picture n with slice, or for the program's
// own drawing, PICTURE with ctx, when slice is empty; set up as the
// picture cycle does, after a wait as in the program (its shortest between
// two pictures, the 50 ms of the beep). The wait is real on every back end
// (the headless one's DELAY takes no time): the processor's cores sit idle
// before a picture, and a core woken from idle is slower for a while (on
// the virtual machine these figures were taken on, the drawing on all
// cores took some 10 % longer after 50 ms idle than after 5 ms), and the
// pool's threads are asleep.
double draw_ms(int n, DrawingContext& ctx, const SliceFn& slice = {}) {
    const Clock::time_point waited = Clock::now() + std::chrono::milliseconds(50);
    DELAY(50);
    std::this_thread::sleep_until(waited);
    run_state.PICNUM = static_cast<std::int16_t>(n);
    double ms = 0;
    // Only the drawing is timed.
    picture_pass([&](const Picture&) {
        const Clock::time_point t0 = Clock::now();
        if (slice) {
            picture_by(slice);
        } else {
            PICTURE(ctx);
        }
        ms = ms_since(t0);
    });
    return ms;
}

DrawingOptions on_threads(int threads, OrbitKernel build = OrbitKernel::Fastest) {
    DrawingOptions o;
    o.threads = threads;
    o.kernel.build = build;
    return o;
}

// Orbit tests on every core of core_list but core C, each thread held to its
// core, for as long as the load lives.
class Load {
  public:
    Load(const std::vector<int>& core_list, int caller_core) {
        for (int c : core_list) {
            if (c != caller_core) {
                threads.emplace_back([this, c] {
                    keep_to_cores({c});
                    while (!stop.load(std::memory_order_relaxed)) {
                        benchmark::DoNotOptimize(preset1::top_slices(1));
                    }
                });
            }
        }
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;
    ~Load() {
        stop.store(true, std::memory_order_relaxed);
        for (std::thread& t : threads) {
            t.join();
        }
    }

  private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// The rounds of BM_RENDER for picture n of kPictures (the built-in ones when
// empty) on a w x h screen.
// With another orbit kernel than the fastest (BM_HEAVY), each round also
// draws on one thread with that kernel (fast1other_ms, x1_other).
void draw_rounds(benchmark::State& state, int n, int w, int h,
                 const std::vector<PictureParams>& pictures,
                 OrbitKernel other = OrbitKernel::Fastest) {
    const std::vector<int> core_list = usable_cores();
    if (core_list.empty()) {
        state.SkipWithError("cannot tell which cores the process may use");
        return;
    }
    const int cores = static_cast<int>(core_list.size());
    std::vector<double> ref, fast1, fast1load, fastN, fast1other;
    std::size_t round = 0;
    open_screen(w, h);
    once_state.pictures = pictures;
    DrawingContext one(on_threads(1)), one_other(on_threads(1, other)), all(on_threads(0));
    for (auto _ : state) {
        const int caller_core = core_list[round++ % core_list.size()];
        keep_to_cores({caller_core});
        ref.push_back(draw_ms(n, one, reference_slice));
        fast1.push_back(draw_ms(n, one));
        if (other != OrbitKernel::Fastest) {
            fast1other.push_back(draw_ms(n, one_other));
        }
        {
            const Load lane_load(core_list, caller_core);
            fast1load.push_back(draw_ms(n, one));
        }
        keep_to_cores(core_list);
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            fastN.push_back(draw_ms(n, all));
            sum += fastN.back();
        }
        state.SetIterationTime(sum / 3 / 1000);
    }
    PROGEXIT();
    const double ref_ms = median(ref), fast1_ms = median(fast1), fastn_ms = median(fastN);
    state.counters["cores"] = cores;
    state.counters["ref_ms"] = ref_ms;
    state.counters["fast1_ms"] = fast1_ms;
    state.counters["fastN_ms"] = fastn_ms;
    state.counters["x1"] = ref_ms / fast1_ms;
    state.counters["xN"] = fast1_ms / fastn_ms;
    state.counters["eff"] = fast1_ms / fastn_ms / cores;
    const double fast1load_ms = median(fast1load);
    state.counters["fast1load_ms"] = fast1load_ms;
    state.counters["eff_load"] = fast1load_ms / fastn_ms / cores;
    state.counters["fast1best_ms"] = best(fast1);
    state.counters["fastNbest_ms"] = best(fastN);
    state.counters["eff_best"] = best(fast1) / best(fastN) / cores;
    if (!fast1other.empty()) {
        state.counters["fast1other_ms"] = median(fast1other);
        state.counters["x1_other"] = ref_ms / median(fast1other);
    }
    const SweepStats& st = sweep_stats();
    state.counters["tested"] = static_cast<double>(st.tested);
    state.counters["iterations"] = static_cast<double>(st.iterations);
}

// The kernel to draw on one thread with besides the fastest: where AVX2 is
// there, the one in 32-bit lanes for the heavy picture (the fastest runs it
// in 16-bit lanes) and the one in 16-bit lanes for the presets (the
// fastest runs them in 32-bit lanes).
OrbitKernel other_kernel(bool heavy) {
    if (orbit_kernel(OrbitKernel::Wide) == nullptr) {
        return OrbitKernel::Fastest;
    }
    return heavy ? OrbitKernel::Avx2 : OrbitKernel::Wide;
}

void BM_RENDER(benchmark::State& state) {
    draw_rounds(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                static_cast<int>(state.range(2)), {}, other_kernel(false));
}

void render_args(benchmark::internal::Benchmark* b) {
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1024, 768}}) {
        for (int n = 1; n <= 7; ++n) {
            b->Args({n, w, h});
        }
    }
}

BENCHMARK(BM_RENDER)
    ->Apply(render_args)
    ->ArgNames({"picture", "w", "h"})
    ->Iterations(full_or_brief(15, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// BM_HEAVY/w/h: BM_RENDER's rounds for that picture, fewer of them (in the
// brief mode one, on a 320 x 200 screen).
void BM_HEAVY(benchmark::State& state) {
    draw_rounds(state, 1, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                {kHeavyPicture}, other_kernel(true));
}

BENCHMARK(BM_HEAVY)
    ->Args(full_or_brief<std::vector<std::int64_t>>({1024, 768}, {320, 200}))
    ->ArgNames({"w", "h"})
    ->Iterations(full_or_brief(5, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_POLL(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    double total = 0, inside = 0;
    open_screen(w, h);
    DrawingContext all(on_threads(0));
    // The slice of the program's drawing, timed.
    double inside_ms = 0;
    const SliceFn timed_slice = [&](const SliceIn& in, const Canvas& to, SweepState& s,
                                    AHIDETYP& AHIDE, const AHIDETYP& snap) {
        const Clock::time_point t0 = Clock::now();
        const SweepStats st = fast_slice_on(all, in, to, s, AHIDE, snap);
        inside_ms += ms_since(t0);
        return st;
    };
    for (auto _ : state) {
        inside_ms = 0;
        const double ms = draw_ms(5, all, timed_slice);
        total += ms;
        inside += inside_ms;
        state.SetIterationTime(ms / 1000);
    }
    PROGEXIT();
    state.counters["slices_ms"] = inside / static_cast<double>(state.iterations());
    state.counters["poll_pct"] = 100 * (total - inside) / inside;
}

BENCHMARK(BM_POLL)
    ->Args({640, 480})
    ->Args({1024, 768})
    ->ArgNames({"w", "h"})
    ->Iterations(full_or_brief(20, 2))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
