// The picture cycle's pass and its drawing, over the program-wide state.
//
// One pass of the picture cycle for picture run_state.PICNUM: the screen
// cleared, GETPARAMS (the picture and its caption), AXISDRAW and PICTURE.
// The drawing itself takes the picture as a value (cycle_picture): the
// program, the render tool, the tests and the benchmarks all draw through
// it, with the drawing context they made.
#pragma once

#include <functional>

#include "params/picture.h"
#include "render/context.h"
#include "render/sweep.h"
#include "volume/drawing.h"

// Told after every slice of the cycle's drawing, after the poll: the render
// tool's progress line and recording.
using SliceWatch = std::function<void(const SliceReport&)>;

// The picture cycle's drawing of picture pic on the screen, into the
// cycle's coverage map, snapshot block and registers (picture_state.AHIDE,
// once_state.AHIDOLDPTR, sweep_state), with the wave sweep on ctx: starts
// the stopwatch, draws, polls the keyboard after every slice (Enter or Esc
// stop the drawing and stay in CH; any other key rings the bell) and tells
// watch, and stops the stopwatch with its line. Returns the counts, which
// sweep_stats() keeps.
SweepStats cycle_picture(const Picture& pic, DrawingContext& ctx, const SliceWatch& watch = {});
// The same, drawn one slice at a time with slice (the reference sweep, or
// another sweep of the tests and benchmarks).
SweepStats cycle_picture_by(const SliceFn& slice, const Picture& pic, const SliceWatch& watch = {});

// The cycle's drawing of the current picture (GETPARAMS has run) with ctx.
void PICTURE(DrawingContext& ctx);
// The same, one slice at a time with slice.
void picture_by(const SliceFn& slice);
// The counts of the last (or the running) drawing of the cycle.
const SweepStats& sweep_stats();

// axis_draw of the current picture on the screen; the drawing colour is
// COLAXIS afterwards.
void AXISDRAW();
// axis_erase of the current picture on the screen.
void AXISERASE();

// One pass with draw in place of PICTURE: clears the screen, runs
// GETPARAMS and AXISDRAW, then draw(current_picture()). A caller may time
// the drawing alone, or draw with another sweep.
void picture_pass(const std::function<void(const Picture&)>& draw);
// One pass as the program draws it: PICTURE with ctx.
void picture_pass(DrawingContext& ctx);
