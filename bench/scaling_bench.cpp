// How much of the machine's own speed the drawing keeps on every core, and
// what processor time it takes there, against one thread, on the heavy
// picture, side by side in one run.
//
// What a core gives when all of them work depends on the machine and the
// moment (a lone core of a virtual machine may run faster, other programs
// take turns with ours), so the drawing on every core is measured against a
// plain loop in the same minute: the orbit kernel alone on rows of the same
// picture, every sample tested, each thread on rows of its own and sharing
// nothing. BM_SCALING/w/h goes in rounds, each: the loop on one thread for
// a second, the picture drawn on one thread, the loop on N threads at once
// (N the cores the process may use) for a second, the picture drawn on N
// threads three times; every drawing after a real 50 ms wait. Per round:
//
//   loop    the N loops' steps a second each, against the lone loop's: what
//           a core keeps of its speed when all of them work;
//   eff     the drawing's one-thread time against N times its N-thread
//           time: what it keeps per core;
//   of_loop eff / loop: how much of what the machine gives the drawing
//           takes (1 when the threads lose nothing to one another);
//   cpu     the process's processor time for the N-thread drawing against
//           the one-thread one (the threads' waits and looks around the
//           blocks, and what a busy core loses).
//
// It reports the medians of the rounds (and of_loop_least, of_loop_most,
// cpu_least, cpu_most), draw1_ms and drawN_ms. Run it on a quiet machine and
// again with other programs on every core (docs/speed.md says how). In the
// brief mode one round on a 320 x 200 screen, loops of 20 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "brief.h"
#include "common/fixed.h"
#include "common/state.h"
#include "heavy_picture.h"
#include "measure.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "platform/cores.h"
#include "render/context.h"
#include "render/fast/orbit.h"
#include "render/sweep.h"

namespace {

using Clock = std::chrono::steady_clock;

// The plain loop on threads threads at once for about seconds: the orbit
// steps a second of each, on average. Thread t tests the rows of slice t
// on, all of its samples, with the kernel the drawing chooses.
double loop_rate(int threads, double seconds, const Picture& pic) {
    const FixedFrame& f = pic.frame;
    const std::int16_t PLEN = pic.layout.PLEN;
    const OrbitRowFn kernel = orbit_kernel(OrbitKernel::Fastest);
    static const std::uint8_t no_skip[kOrbitRowMax] = {};
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::uint64_t> steps(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            OrbitRowIn in;
            in.n = PLEN;
            in.XBEG = f.XBEG;
            in.XSTEP = f.XSTEP;
            in.BI = f.TBEG;
            in.ITERMAX = pic.params.ITERMAX;
            in.skip = no_skip;
            in.keep_min = pic.params.ITERMIN;
            in.keep_max = narrow16(pic.params.ITERMAX - 1);
            OrbitRowOut o;
            std::uint64_t sum = 0;
            while (!go.load(std::memory_order_acquire)) {
            }
            for (int k = 0; !stop.load(std::memory_order_relaxed); ++k) {
                const int PZ = (t + k / PLEN) % PLEN;
                in.BR = narrow16(static_cast<std::int32_t>(f.ZBEG + PZ * f.ZSTEP));
                in.AI = narrow16(static_cast<std::int32_t>(f.YBEG + (k % PLEN) * f.YSTEP));
                kernel(in, o);
                sum += o.iter_sum;
            }
            steps[static_cast<std::size_t>(t)] = sum;
        });
    }
    const Clock::time_point t0 = Clock::now();
    go.store(true, std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop.store(true, std::memory_order_relaxed);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    for (std::thread& t : pool) {
        t.join();
    }
    double all = 0;
    for (const std::uint64_t n : steps) {
        all += static_cast<double>(n);
    }
    return all / threads / s;
}

struct Timed {
    double ms = 0, cpu_s = 0;
};

// The heavy picture with ctx, after a real 50 ms wait: its time, and the
// processor time of the process for it (waiting 20 ms after it, so that
// what the pool's threads do on their way to sleep counts too).
Timed draw_heavy(const Picture& pic, const SweepTarget& to, DrawingContext& ctx) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double cpu0 = process_cpu_seconds();
    const Clock::time_point t0 = Clock::now();
    draw_picture(pic, to, ctx);
    Timed t;
    t.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t.cpu_s = process_cpu_seconds() - cpu0;
    return t;
}

void BM_SCALING(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int n = pool_threads(0);
    const Picture pic = make_picture(
        kHeavyPicture,
        screen_layout(static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1)));
    CanvasImage image(w, h);
    const auto maps = std::make_unique<SweepBuffers>();
    const SweepTarget to = maps->on(image.canvas());
    DrawingOptions one_o, all_o;
    one_o.threads = 1;
    all_o.threads = n;
    DrawingContext one(one_o), all(all_o);
    const double loop_s = full_or_brief(1.0, 0.02);
    std::vector<double> loop, eff, of_loop, cpu, draw1, drawN;
    for (auto _ : state) {
        const double r1 = loop_rate(1, loop_s, pic);
        const Timed d1 = draw_heavy(pic, to, one);
        const double rN = loop_rate(n, loop_s, pic);
        std::vector<double> ms, cpus;
        for (int k = 0; k < 3; ++k) {
            const Timed dN = draw_heavy(pic, to, all);
            ms.push_back(dN.ms);
            cpus.push_back(dN.cpu_s);
        }
        const double dN_ms = median_of(ms);
        draw1.push_back(d1.ms);
        drawN.push_back(dN_ms);
        loop.push_back(rN / r1);
        eff.push_back(d1.ms / dN_ms / n);
        of_loop.push_back(eff.back() / loop.back());
        cpu.push_back(median_of(cpus) / d1.cpu_s);
        state.SetIterationTime(dN_ms / 1000);
    }
    state.counters["threads"] = n;
    state.counters["draw1_ms"] = median_of(draw1);
    state.counters["drawN_ms"] = median_of(drawN);
    state.counters["loop"] = median_of(loop);
    state.counters["eff"] = median_of(eff);
    state.counters["of_loop"] = median_of(of_loop);
    state.counters["of_loop_least"] = least_of(of_loop);
    state.counters["of_loop_most"] = most_of(of_loop);
    state.counters["cpu"] = median_of(cpu);
    state.counters["cpu_least"] = least_of(cpu);
    state.counters["cpu_most"] = most_of(cpu);
}

BENCHMARK(BM_SCALING)
    ->Args(full_or_brief<std::vector<std::int64_t>>({1024, 768}, {320, 200}))
    ->ArgNames({"w", "h"})
    ->Iterations(full_or_brief(5, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
