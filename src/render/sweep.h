// The sweep: draws the volume of one picture.
//
// draw_picture draws a Picture (params/picture.h) onto a SweepTarget
// (volume/drawing.h) with the wave sweep of render/fast/wave_sweep.h, on
// every core; draw_picture_by draws it one slice at a time with a given
// slice function, such as reference_slice: sample by sample, on one thread,
// as plainly as the drawing can be written. Every faster renderer is
// compared against the reference pixel for pixel. Both call the caller's
// SliceCallback after every slice and return the counts.
//
// picture_by and PICTURE draw the picture cycle's current picture on the
// screen, with program state: the callback polls the keyboard, and the
// stopwatch runs around the drawing.
//
// A picture drawn outside the picture cycle, stopped after slice 100:
//
//   const Picture pic = make_picture(preset(5), screen_layout(639, 479));
//   CanvasImage image(640, 480);
//   auto maps = std::make_unique<SweepBuffers>();
//   const SweepStats st = draw_picture(pic, maps->on(image.canvas()), pool_threads(0),
//       [](const SliceReport& r) { return r.PZ <= 100 ? SliceNext::Stop : SliceNext::Go; });
#pragma once

#include "common/ahide.h"
#include "common/state.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/fast/count_table.h"
#include "volume/drawing.h"
#include "volume/sweep_slice.h"

// Draws one slice onto canvas to; the slice loop calls it once for every
// drawn slice.
using SliceFn = SweepStats (*)(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                               const AHIDETYP& snap);

// The reference slice: sweep_slice with the orbit test, plotting onto to.
SweepStats reference_slice(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                           const AHIDETYP& snap);

// Picture pic onto to with the wave sweep on threads threads (1: the calling
// thread alone; see pool_threads), from the top slice down: clears the
// coverage, and calls after_slice (when given) after every slice. Returns
// the counts of the slices drawn. With reuse, the counts that earlier
// drawings left in it are taken from there and this drawing's are left in
// it (render/fast/count_table.h): the same pixels, fewer orbit tests.
SweepStats draw_picture(const Picture& pic, const SweepTarget& to, int threads,
                        const SliceCallback& after_slice = {}, CountTable* reuse = nullptr);

// The same with slice drawing each slice that the pattern marks, one after
// the other on the calling thread.
SweepStats draw_picture_by(SliceFn slice, const Picture& pic, const SweepTarget& to,
                           const SliceCallback& after_slice = {});

// The picture cycle's drawing of the current picture (GETPARAMS has run) on
// the screen, with slice: starts the stopwatch, draws, polls the keyboard
// after every slice (Enter or Esc stop the drawing, and stay in CH; any
// other key rings the bell), and stops the stopwatch with its line.
void picture_by(SliceFn slice);

// The same with the wave sweep, on once_state.threads: what the program
// draws with.
void PICTURE();

// The counts of the last (or the running) picture_by or PICTURE.
const SweepStats& sweep_stats();
