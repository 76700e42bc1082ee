// What a sweep draws on and what it tells its caller after every slice.
//
// A sweep (render/sweep.h) draws a Picture (params/picture.h) onto a
// SweepTarget: the points go to its canvas, their bits to its coverage map.
// After every slice, drawn or skipped, it calls the caller's SliceCallback on
// the calling thread with a SliceReport, and stops when that answers
// SliceNext::Stop. The drawing itself neither polls the keyboard nor runs the
// stopwatch: the picture cycle does both in its callback.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/ahide.h"
#include "common/state.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "volume/cover_map.h"
#include "volume/sweep_slice.h"

// Where a drawing goes. The sweep clears AHIDE and snap first; afterwards
// AHIDE holds the bit of every plotted point, snap a copy of it, and regs
// the registers the last slice left.
struct SweepTarget {
    Canvas canvas;  // the points, at the layout's VX0, VY0
    AHIDETYP& AHIDE;
    AHIDETYP& snap;
    SweepState& regs;
};

// A drawing's own coverage map, snapshot and registers (64 KB: best kept on
// the heap), for a caller that draws outside the picture cycle.
struct SweepBuffers {
    AHIDETYP AHIDE{};
    AHIDETYP snap{};
    SweepState regs{};
    SweepTarget on(const Canvas& canvas) { return {canvas, AHIDE, snap, regs}; }
};

// What the sweep reports after a slice.
struct SliceReport {
    std::int16_t PZ = 0;   // the slice, PLEN - 1 (the top) down to 0
    bool drawn = false;    // whether the pattern drew it
    int slices = 0;        // slices gone through, this one included
    int drawn_slices = 0;  // of them drawn
    SweepStats slice;      // the counts of this slice (all 0 when skipped)
    SweepStats total;      // the counts so far
    // The coverage after the slice. Every point is plotted once at most and
    // sets its bit, so the bits this slice added are the view positions of
    // the points it plotted (screen pixel: VX + VX0, VY + VY0).
    const AHIDETYP* AHIDE = nullptr;
};

enum class SliceNext { Go, Stop };

// Called after every slice on the thread that called the sweep. Stop ends
// the drawing there: the slices below are not drawn. It may throw (halt's
// ProgramEnd, when the program ends in a poll): the drawing's threads then
// let go, and the exception goes on to the sweep's caller.
using SliceCallback = std::function<SliceNext(const SliceReport&)>;

// The slices of picture pic from the top, as a sweep goes through them:
// whether each is drawn, b as it stands at each drawn one, and whether the
// slice above was skipped. A cube without samples (PLEN 0 on a tiny screen)
// has none.
std::vector<SlicePlan> slice_plan(const Picture& pic);

// The slice loop of the sweeps that draw one slice at a time (the reference
// sweep and the posters'), whatever their maps: the slices of plan from the
// top, a drawn one by draw(e.in) and then the snapshot of the map it left,
// PLANE1 set for the slice below a skipped one, and the callback after
// every slice. The report shows report_map as the coverage (null: none).
template <class Map, class DrawSlice>
SweepStats slice_by_slice(const std::vector<SlicePlan>& plan, const Canvas& canvas,
                          SweepState& regs, Map& AHIDE, Map& snap, const AHIDETYP* report_map,
                          const SliceCallback& after_slice, DrawSlice&& draw) {
    SliceReport r;
    r.AHIDE = report_map;
    for (const SlicePlan& e : plan) {
        r.PZ = e.in.PZ;
        r.drawn = e.drawn;
        r.slice = SweepStats{};
        if (!e.drawn) {
            regs.PLANE1 = true;
        } else {
            r.slice = draw(e.in);
            canvas_touch(canvas);
            snapshot(&snap, AHIDE);
            regs.PLANE1 = false;
            r.total += r.slice;
            ++r.drawn_slices;
        }
        ++r.slices;
        if (after_slice && after_slice(r) == SliceNext::Stop) {
            break;
        }
    }
    return r.total;
}
