#include "render/sweep.h"

#include <cstring>
#include <vector>

#include "common/consts.h"
#include "keywait/getch.h"
#include "params/getparams.h"
#include "platform/console.h"
#include "render/fast/orbit.h"
#include "render/fast/pool.h"
#include "render/fast/wave_sweep.h"
#include "render/plain_slice.h"
#include "stopwatch/timer.h"
#include "volume/hide.h"

namespace {

// The counts of the picture cycle's last drawing.
SweepStats cycle_stats;

// Before the first slice: no coverage, and a snapshot of none.
void clear_maps(const SweepTarget& to) {
    std::memset(&to.AHIDE, 0, sizeof to.AHIDE);
    snapshot(&to.snap, to.AHIDE);
    to.regs.PLANE1 = false;
}

// The poll after every slice: Enter or Esc stay in CH and stop the drawing.
SliceNext poll_key(const SliceReport& r) {
    cycle_stats = r.total;
    if (KEYPRESSED()) {
        GETCH(0);
    }
    if (run_state.CH != 0 && run_state.CH != CR && run_state.CH != ESC) {
        run_state.CH = 0;  // any other key means nothing while drawing
        bell();
    }
    return run_state.CH == 0 ? SliceNext::Go : SliceNext::Stop;
}

// The picture cycle's drawing around draw: no counts and no key yet, the
// stopwatch running; then its time line.
template <class DrawFn>
void cycle_drawing(DrawFn&& draw) {
    cycle_stats = SweepStats{};
    run_state.CH = 0;
    TIMER(TimerMode::Start);
    const SweepTarget to{screen_canvas(), picture_state.AHIDE, *once_state.AHIDOLDPTR, sweep_state};
    cycle_stats = draw(current_picture(), to);
    TIMER(TimerMode::StopAndShow);
}

}  // namespace

SweepStats reference_slice(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                           const AHIDETYP& snap) {
    return plain_slice(in, to, s, AHIDE, snap);
}

SweepStats draw_picture_by(SliceFn slice, const Picture& pic, const SweepTarget& to,
                           const SliceCallback& after_slice) {
    const std::vector<SlicePlan> plan = slice_plan(pic);
    clear_maps(to);
    return slice_by_slice(
        plan, to.canvas, to.regs, to.AHIDE, to.snap, &to.AHIDE, after_slice,
        [&](const SliceIn& in) { return slice(in, to.canvas, to.regs, to.AHIDE, to.snap); });
}

SweepStats draw_picture(const Picture& pic, const SweepTarget& to, int threads,
                        const SliceCallback& after_slice, CountTable* reuse) {
    std::vector<SlicePlan> plan = slice_plan(pic);
    // The orbit tests run in the lane kernel the program is set to (the
    // fastest, but for tests and benchmarks that name one).
    const OrbitRowFn kernel = orbit_kernel(once_state.orbit_kernel);
    for (SlicePlan& e : plan) {
        e.in.kernel = kernel;
    }
    clear_maps(to);
    const SweepStats st = wave_sweep(threads, plan, to, after_slice, reuse);
    // The snapshot follows the map after every drawn slice, and nothing looks
    // at it while the slices are drawn: one copy at the end leaves what a
    // copy after every slice leaves.
    snapshot(&to.snap, to.AHIDE);
    return st;
}

void picture_by(SliceFn slice) {
    cycle_drawing([slice](const Picture& pic, const SweepTarget& to) {
        return draw_picture_by(slice, pic, to, poll_key);
    });
}

void PICTURE() {
    cycle_drawing([](const Picture& pic, const SweepTarget& to) {
        return draw_picture(pic, to, pool_threads(once_state.threads), poll_key);
    });
}

const SweepStats& sweep_stats() {
    return cycle_stats;
}
