// Drawing the seven pictures: the reference sweep, the fast one on one
// thread and the fast one on every core, side by side in one run; and what
// the poll after every slice (where a window back end presents the
// progress) costs the drawing.
//
// BM_RENDER/n/w/h draws picture n on a w x h screen in the three ways each
// iteration (the reference slice in the slice loop, and PICTURE on one
// thread and on every core, the last four times) and reports the best time
// of each (ref_ms, fast1_ms, fastN_ms) and the ratios: x1 = ref / fast1
// (the fast sweep on one thread), xN = fast1 / fastN (what all the cores
// add) and eff = xN / cores. Its own time is the fastN time.
//
// The cores of a virtual machine need not be alike: on the one these
// figures were first taken on, the same one-thread drawing took from 37 to
// 57 ms depending on the core it ran on, and the best one-thread time comes
// from the fastest. So the two one-thread drawings of an iteration are held
// to the same core, and BM_RENDER also draws on one thread once on every
// core in turn and takes the median core's time (fast1med_ms): eff_med =
// fast1med / fastN / cores is what all the cores give against what a
// typical one of them gives alone.
//
// BM_POLL/w/h draws picture 5 as the program does (all cores) and reports
// how long the sweep spent outside the slices (the snapshot copy and the
// keyboard poll after every slice) against the time inside them: poll_pct.
// This file is also built on the SDL back end (c3benchsdl, with
// SDL_VIDEODRIVER=offscreen), where that poll presents the window.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/core.h"
#include "platform/graph.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "render/fast.h"
#include "render/sweep.h"

namespace {

using CLOCKTYP = std::chrono::steady_clock;

double MSSINCE(CLOCKTYP::time_point t0) {
    return std::chrono::duration<double, std::milli>(CLOCKTYP::now() - t0).count();
}

// A fresh start-up on a w x h screen, picture n set up as the cycle does.
void SETUP(int n, int w, int h) {
    STATERESET();
    CORERESET();
    SCRCUSTOM(w, h);
    PROGINIT();
    RUN.PICNUM = static_cast<std::int16_t>(n);
    CLEARDEVICE();
    GETPARAMS();
    AXISDRAW();
}

// Milliseconds for the sweep of picture n with SLICE on THREADS threads, or
// for the program's own drawing, PICTURE, when SLICE is null.
double DRAWMS(int n, int w, int h, SLICEFN SLICE, int THREADS) {
    SETUP(n, w, h);
    ONCE.THREADS = THREADS;
    const CLOCKTYP::time_point t0 = CLOCKTYP::now();
    if (SLICE != nullptr) {
        PICTUREBY(SLICE);
    } else {
        PICTURE();
    }
    const double ms = MSSINCE(t0);
    PROGEXIT();
    return ms;
}

// Hold the calling thread to core C.
void KEEPTO(int c) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(c, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// The one-thread drawing once on every core the process may use (ALL), the
// calling thread held to that core: the median of the times.
double MEDIANCOREMS(int n, int w, int h, const cpu_set_t& all) {
    std::vector<double> times;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            KEEPTO(c);
            times.push_back(DRAWMS(n, w, h, nullptr, 1));
        }
    }
    sched_setaffinity(0, sizeof all, &all);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_RENDER(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1));
    const int h = static_cast<int>(state.range(2));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0) {
        state.SkipWithError("cannot tell which cores the process may use");
        return;
    }
    double ref = 1e30, fast1 = 1e30, fastN = 1e30;
    for (auto _ : state) {
        // The three in turn, so that each sees the machine as the others do;
        // the two on one thread on the same core.
        KEEPTO(sched_getcpu());
        ref = std::min(ref, DRAWMS(n, w, h, REFSLICE, 1));
        fast1 = std::min(fast1, DRAWMS(n, w, h, nullptr, 1));
        sched_setaffinity(0, sizeof all, &all);
        // The drawing on every core takes a few milliseconds, where a
        // thread that the system wakes late or stops for a moment counts
        // for much: the best of a few. Each starts as in the program, where
        // a picture follows a wait: with the pool's threads asleep.
        double ms = 1e30;
        for (int k = 0; k < 4; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ms = std::min(ms, DRAWMS(n, w, h, nullptr, 0));
        }
        fastN = std::min(fastN, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["ref_ms"] = ref;
    state.counters["fast1_ms"] = fast1;
    state.counters["fastN_ms"] = fastN;
    state.counters["x1"] = ref / fast1;
    state.counters["xN"] = fast1 / fastN;
    state.counters["eff"] = fast1 / fastN / cores;
    state.counters["cores"] = cores;
    const double fast1med = MEDIANCOREMS(n, w, h, all);
    state.counters["fast1med_ms"] = fast1med;
    state.counters["eff_med"] = fast1med / fastN / cores;
}

void RENDERARGS(benchmark::internal::Benchmark* b) {
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1024, 768}}) {
        for (int n = 1; n <= 7; ++n) {
            b->Args({n, w, h});
        }
    }
}

BENCHMARK(BM_RENDER)
    ->Apply(RENDERARGS)
    ->ArgNames({"picture", "w", "h"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The slice of the program's drawing, timed.
double INSIDEMS = 0;
SWEEPSTATSTYP TIMEDSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP) {
    const CLOCKTYP::time_point t0 = CLOCKTYP::now();
    const SWEEPSTATSTYP ST = FASTSLICE(IN, S, AHIDE, SNAP);
    INSIDEMS += MSSINCE(t0);
    return ST;
}

void BM_POLL(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    double total = 0, inside = 0;
    for (auto _ : state) {
        SETUP(5, w, h);
        ONCE.THREADS = 0;
        INSIDEMS = 0;
        const CLOCKTYP::time_point t0 = CLOCKTYP::now();
        PICTUREBY(TIMEDSLICE);
        const double ms = MSSINCE(t0);
        PROGEXIT();
        total += ms;
        inside += INSIDEMS;
        state.SetIterationTime(ms / 1000);
    }
    state.counters["slices_ms"] = inside / static_cast<double>(state.iterations());
    state.counters["poll_pct"] = 100 * (total - inside) / inside;
}

BENCHMARK(BM_POLL)
    ->Args({640, 480})
    ->Args({1024, 768})
    ->ArgNames({"w", "h"})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
