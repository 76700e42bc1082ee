#include "render/sweep.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/keywait/getch.h"
#include "common/consts.h"
#include "common/fixed.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "render/fast/pool.h"
#include "render/fast/wave_sweep.h"
#include "render/hide.h"
#include "render/orbit.h"
#include "stopwatch/timer.h"

namespace {

SweepStats stats;

// Does the pattern draw slice PZ? Character (PZ mod L) + 1 governs it, so
// the first character belongs to the bottom slice.
bool slice_drawn(const std::string& SLICES, std::int16_t PZ) {
    return SLICES[static_cast<std::size_t>(PZ) % SLICES.size()] != '-';
}

// What every slice of the current picture is given, but for PZ and b.
SliceIn picture_in() {
    SliceIn in;
    in.layout = once_state.layout;
    in.frame = picture_state.frame;
    in.ITERMIN = picture_state.params.ITERMIN;
    in.ITERMAX = picture_state.params.ITERMAX;
    in.COLSTEP = picture_state.params.COLSTEP;
    in.FILLED = picture_state.params.FILLED;
    in.orbit_from_b = picture_state.params.orbit_from_b;
    return in;
}

// The slices of the current picture from the top, as the slice loop goes
// through them: whether each is drawn, b as it stands at each drawn one,
// and whether the slice above was skipped. A cube without samples (PLEN 0
// on a tiny screen) has none.
std::vector<SlicePlan> sweep_plan() {
    const SliceIn in0 = picture_in();
    const std::int16_t PLEN = in0.layout.PLEN;
    const std::int16_t ZSTEP = in0.frame.ZSTEP;
    std::vector<SlicePlan> plan;
    bool PLANE1 = false;
    std::int16_t BI = in0.frame.TBEG;
    std::int16_t BR = add16((PLEN - 1) * ZSTEP, in0.frame.ZBEG);
    for (std::int16_t PZ = static_cast<std::int16_t>(PLEN - 1); PZ >= 0; --PZ) {
        SlicePlan e;
        e.drawn = slice_drawn(picture_state.params.SLICES, PZ);
        if (e.drawn && picture_state.params.im_b_twice_re_b) {
            BI = add16(BR, BR);  // Im b = 2 Re b, slice by slice (picture 3)
        }
        e.PLANE1 = PLANE1;
        e.in = in0;
        e.in.PZ = PZ;
        e.in.BR = BR;
        e.in.BI = BI;
        PLANE1 = !e.drawn;
        plan.push_back(e);
        BR = sub16(BR, ZSTEP);
    }
    return plan;
}

// Before the first slice: no counts, no coverage, no key, and the stopwatch
// running.
void sweep_begin() {
    stats = SweepStats{};
    std::memset(&picture_state.AHIDE, 0, sizeof picture_state.AHIDE);
    snapshot(once_state.AHIDOLDPTR, picture_state.AHIDE);
    run_state.CH = 0;
    sweep_state.PLANE1 = false;
    TIMER(TimerMode::Start);
}

// The poll after every slice: Enter or Esc stay in CH and stop the drawing.
void poll_key() {
    if (KEYPRESSED()) {
        GETCH(0);
    }
    if (run_state.CH != 0 && run_state.CH != CR && run_state.CH != ESC) {
        run_state.CH = 0;  // any other key means nothing while drawing
        bell();
    }
}

}  // namespace

SweepStats reference_slice(const SliceIn& in, SweepState& s, AHIDETYP& AHIDE,
                           const AHIDETYP& snap) {
    return sweep_slice(
        in, s, AHIDE, snap,
        [](std::int16_t AR, std::int16_t AI, std::int16_t BR, std::int16_t BI, bool from_b,
           std::int16_t ITERMAX) { return orbit(AR, AI, BR, BI, from_b, ITERMAX); },
        [](std::int16_t x, std::int16_t y, std::int16_t colour) { PUTPIXEL(x, y, colour); });
}

void picture_by(SliceFn slice) {
    AHIDETYP& AHIDE = picture_state.AHIDE;
    AHIDETYP* const AHIDOLDPTR = once_state.AHIDOLDPTR;
    const std::vector<SlicePlan> plan = sweep_plan();
    sweep_begin();
    for (const SlicePlan& e : plan) {
        if (run_state.CH != 0) {
            break;
        }
        if (!e.drawn) {
            sweep_state.PLANE1 = true;
        } else {
            stats += slice(e.in, sweep_state, AHIDE, *AHIDOLDPTR);
            snapshot(AHIDOLDPTR, AHIDE);
            sweep_state.PLANE1 = false;
        }
        poll_key();
    }
    TIMER(TimerMode::StopAndShow);
}

void PICTURE() {
    picture_reusing(nullptr);
}

void picture_reusing(CountCache* reuse) {
    const std::vector<SlicePlan> plan = sweep_plan();
    sweep_begin();
    wave_sweep(
        pool_threads(once_state.threads), plan, sweep_state, picture_state.AHIDE, stats,
        [] {
            poll_key();
            return run_state.CH == 0;
        },
        reuse);
    // The snapshot follows the map after every drawn slice, and nothing looks
    // at it while the slices are drawn: one copy at the end leaves what a
    // copy after every slice leaves.
    snapshot(once_state.AHIDOLDPTR, picture_state.AHIDE);
    TIMER(TimerMode::StopAndShow);
}

const SweepStats& sweep_stats() {
    return stats;
}
