// The fast slice: draws a slice exactly as reference_slice does (the same pixels,
// the same coverage bits, the same counts and the same registers left in
// sweep_state), with its rows on every core and the orbit tests in SIMD lanes.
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

#include <functional>
#include <vector>

#include "common/ahide.h"
#include "common/state.h"
#include "render/sweep_slice.h"

// A SliceFn for picture_by, on pool_threads(once_state.threads) threads.
SweepStats fast_slice(const SliceIn& in, SweepState& s, AHIDETYP& AHIDE, const AHIDETYP& snap);

// fast_slice on threads threads (1: the calling thread alone).
SweepStats fast_slice_on(int threads, const SliceIn& in, SweepState& s, AHIDETYP& AHIDE,
                         const AHIDETYP& snap);

// One slice of the whole sweep, top down: whether the pattern draws it, what
// the slice is given when it is drawn (in; its layout also for a skipped
// one) and whether the slice above was skipped (PLANE1).
struct SlicePlan {
    bool drawn = false;
    bool PLANE1 = false;
    SliceIn in;
};

// The whole sweep on threads threads, slice by slice as plan lists them from
// the top: the drawn slices' points go to AHIDE and the screen, their counts
// to stats and the registers they leave to S (PLANE1 too) exactly as
// fast_slice gives them slice by slice; after every slice, drawn or not, poll
// runs on the calling thread, and the sweep ends early when it returns
// false. While one slice is applied, the slices below are being drawn
// already on the other threads.
void fast_sweep(int threads, const std::vector<SlicePlan>& plan, SweepState& s, AHIDETYP& AHIDE,
                SweepStats& stats, const std::function<bool()>& poll);
