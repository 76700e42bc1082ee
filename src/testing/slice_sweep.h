// The slice-at-a-time fast sweep. The program draws with the wave sweep
// (render/fast/wave_sweep.h); this one draws one slice at a time and is kept
// for the tests, which check every slice of it against the reference slice,
// and for the benchmark, which measures what the wave adds.
//
// The fast slice: draws a slice exactly as reference_slice does (the same pixels,
// the same coverage bits, the same counts and the same registers left in
// sweep_state), with its rows on the context's threads and the orbit tests in
// SIMD lanes.
//
// Why the rows of a slice can run side by side: every question the sweep
// asks of the coverage while it draws a slice has the same answer before the
// slice as at the moment it is asked. The samples of one slice lie on
// distinct view positions, so a sample's own position is covered only by
// slices above. The exposure probes one and two rows up, (VX, VY - 1) and
// (VX, VY - 2), are the positions of samples (PX - 1, PY + 1, PZ) and
// (PX - 2, PY + 2, PZ) of this slice: later rows, which the sequential sweep
// has not drawn yet when it asks. And the edge probe reads the snapshot,
// which does not change during a slice. So each row reads only the coverage
// as it was before the slice, and the rows' plots are applied afterwards, in
// row order, on the calling thread.
#pragma once

#include "common/ahide.h"
#include "common/state.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "render/sweep.h"
#include "volume/sweep_slice.h"

// The fast slice on ctx's threads with its kernel, one slice of a drawing:
// ctx serves it for the time of the slice.
SweepStats fast_slice_on(DrawingContext& ctx, const SliceIn& in, const Canvas& to, SweepState& s,
                         AHIDETYP& AHIDE, const AHIDETYP& snap);

// fast_slice_on with ctx as a SliceFn, for draw_picture_by and picture_by.
SliceFn fast_slice(DrawingContext& ctx);
