// The sweep: draws the volume of one picture.
//
// draw_picture draws a Picture (params/picture.h) onto a SweepTarget
// (volume/drawing.h) with the wave sweep of render/fast/wave_sweep.h, with a
// drawing context (render/context.h) for its threads, kernel and memories;
// draw_picture_by draws it one slice at a time with a given slice function,
// such as reference_slice: sample by sample, on one thread, as plainly as
// the drawing can be written. Every faster renderer is compared against the
// reference pixel for pixel. Both call the caller's SliceCallback after
// every slice and return the counts.
//
// A picture drawn from new code, stopped after slice 100:
//
//   const Picture pic = make_picture(preset(5), screen_layout(639, 479));
//   CanvasImage image(640, 480);
//   auto maps = std::make_unique<SweepBuffers>();
//   DrawingContext ctx;  // every core; DrawingOptions say more
//   const SweepStats st = draw_picture(pic, maps->on(image.canvas()), ctx,
//       [](const SliceReport& r) { return r.PZ <= 100 ? SliceNext::Stop : SliceNext::Go; });
#pragma once

#include <functional>

#include "common/ahide.h"
#include "common/state.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "volume/drawing.h"
#include "volume/sweep_slice.h"

// Draws one slice onto canvas to; the slice loop calls it once for every
// drawn slice.
using SliceFn = std::function<SweepStats(const SliceIn& in, const Canvas& to, SweepState& s,
                                         AHIDETYP& AHIDE, const AHIDETYP& snap)>;

// The reference slice: sweep_slice with the orbit test, plotting onto to.
SweepStats reference_slice(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                           const AHIDETYP& snap);

// Picture pic onto to with the wave sweep on ctx (its threads, its kernel,
// and its memories of the drawings before, which it reads and leaves for
// the next), from the top slice down: clears the coverage, and calls
// after_slice (when given) after every slice. Returns the counts of the
// slices drawn. The memories change how many orbit tests it takes, never
// a pixel.
SweepStats draw_picture(const Picture& pic, const SweepTarget& to, DrawingContext& ctx,
                        const SliceCallback& after_slice = {});

// The same with slice drawing each slice that the pattern marks, one after
// the other on the calling thread.
SweepStats draw_picture_by(const SliceFn& slice, const Picture& pic, const SweepTarget& to,
                           const SliceCallback& after_slice = {});
