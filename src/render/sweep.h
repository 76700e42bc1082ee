// The slice sweep: draws the volume of one picture.
#pragma once

#include "common/ahide.h"
#include "common/state.h"
#include "render/sweep_slice.h"

// Draws one slice; the slice loop calls it once for every drawn slice.
using SLICEFN = SWEEPSTATSTYP (*)(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE,
                                  const AHIDETYP& SNAP);

// The reference slice: SWEEPSLICE with the orbit test and PUTPIXEL.
SWEEPSTATSTYP REFSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP);

// The slice loop of the current picture (GETPARAMS has run), with SLICE
// drawing each slice that the pattern marks: clears the coverage, starts the
// stopwatch, goes from the top slice down, polls the keyboard after every
// slice (Enter or Esc stop the drawing), and stops the stopwatch.
void PICTUREBY(SLICEFN SLICE);

// Draw the volume of the current picture with the fast slice (render/fast.h),
// which draws what the reference slice draws, on every core.
void PICTURE();

// The counts of the last (or the running) PICTURE.
const SWEEPSTATSTYP& SWEEPSTATS();
