// The wave sweep: the fast renderer that the program draws with (PICTURE).
// Every row of every slice is a job for the worker pool; a row starts as soon
// as the rows of the slice above that it reads are done, so the slices run
// down the cube as a wavefront (render/fast/wave_sweep.cpp says why that is
// exact). It draws what the reference sweep (render/sweep.h) draws.
#pragma once

#include <vector>

#include "common/ahide.h"
#include "common/state.h"
#include "render/fast/count_table.h"
#include "volume/drawing.h"
#include "volume/sweep_slice.h"

// The whole sweep on threads threads, slice by slice as plan lists them from
// the top: the drawn slices' points go to to.AHIDE and to.canvas and the
// registers they leave to to.regs (PLANE1 too), exactly as fast_slice gives
// them slice by slice (to.snap is left alone); after every slice, drawn or
// not, after_slice (when given) runs on the calling thread, and the sweep
// ends early when it answers Stop. While one slice is applied, the slices
// below are being drawn already on the other threads. Returns the counts of
// the slices applied. Several threads may each run a sweep at the same time.
// With reuse, the rows take the counts it has from it and leave theirs in it
// (render/fast/count_table.h); without, they test every sample.
SweepStats wave_sweep(int threads, const std::vector<SlicePlan>& plan, const SweepTarget& to,
                      const SliceCallback& after_slice, CountTable* reuse = nullptr);
