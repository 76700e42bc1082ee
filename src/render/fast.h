// The fast slice: draws a slice exactly as REFSLICE does (the same pixels,
// the same coverage bits, the same counts and the same registers left in
// SWEEP), with its rows on every core and the orbit tests in SIMD lanes.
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

// A SLICEFN for PICTUREBY, on POOLTHREADS(ONCE.THREADS) threads.
SWEEPSTATSTYP FASTSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP);

// FASTSLICE on THREADS threads (1: the calling thread alone).
SWEEPSTATSTYP FASTSLICEON(int THREADS, const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE,
                          const AHIDETYP& SNAP);

// One slice of the whole sweep, top down: whether the pattern draws it, what
// the slice is given when it is drawn (IN; its LAYOUT also for a skipped
// one) and whether the slice above was skipped (PLANE1).
struct FASTPLANTYP {
    bool DRAWN = false;
    bool PLANE1 = false;
    SLICEINTYP IN;
};

// The whole sweep on THREADS threads, slice by slice as PLAN lists them from
// the top: the drawn slices' points go to AHIDE and the screen, their counts
// to STATS and the registers they leave to S (PLANE1 too) exactly as
// FASTSLICE gives them slice by slice; after every slice, drawn or not, POLL
// runs on the calling thread, and the sweep ends early when it returns
// false. While one slice is applied, the slices below are being drawn
// already on the other threads.
void FASTSWEEP(int THREADS, const std::vector<FASTPLANTYP>& PLAN, SWEEPTYP& S, AHIDETYP& AHIDE,
               SWEEPSTATSTYP& STATS, const std::function<bool()>& POLL);
