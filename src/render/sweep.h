// The slice sweep: draws the volume of one picture.
#pragma once

#include "common/ahide.h"
#include "common/state.h"
#include "render/sweep_slice.h"

// Draws one slice; the slice loop calls it once for every drawn slice.
using SliceFn = SweepStats (*)(const SliceIn& in, SweepState& s, AHIDETYP& AHIDE,
                               const AHIDETYP& snap);

// The reference slice: sweep_slice with the orbit test and PUTPIXEL.
SweepStats reference_slice(const SliceIn& in, SweepState& s, AHIDETYP& AHIDE, const AHIDETYP& snap);

// The slice loop of the current picture (GETPARAMS has run), with slice
// drawing each slice that the pattern marks: clears the coverage, starts the
// stopwatch, goes from the top slice down, polls the keyboard after every
// slice (Enter or Esc stop the drawing), and stops the stopwatch.
void picture_by(SliceFn slice);

// Draw the volume of the current picture with the fast slice (render/fast.h),
// which draws what the reference slice draws, on every core.
void PICTURE();

// The counts of the last (or the running) PICTURE.
const SweepStats& sweep_stats();
