// The slice sweep: draws the volume of one picture.
//
// reference_slice and picture_by are the reference sweep: sample by sample,
// one slice after the other, on one thread, as plainly as the drawing can be
// written. Every faster renderer is compared against it pixel for pixel.
// PICTURE, what the program draws with, runs the wave sweep of
// render/fast/wave_sweep.h on every core.
#pragma once

#include "common/ahide.h"
#include "common/state.h"
#include "render/fast/count_cache.h"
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

// Draw the volume of the current picture with the wave sweep
// (render/fast/wave_sweep.h), which draws what the reference sweep draws, on
// every core.
void PICTURE();
// PICTURE with the counts of earlier drawings taken from reuse, and this
// drawing's left in it (render/fast/count_cache.h); PICTURE itself when
// reuse is null.
void picture_reusing(CountCache* reuse);

// The counts of the last (or the running) PICTURE.
const SweepStats& sweep_stats();
