// One slice of the sweep, sample by sample: the straightforward sequential
// drawing that every faster renderer is compared against.
//
// Within a slice the rows run from PY = 0 up and the samples of a row from
// PX = 0 up. Each sample is projected, passed over when its view position is
// covered already, and otherwise tested and classified. The pixel of a
// plotted sample is written one sample later, when the next sample of its
// row is known, because the brightening rules look at that next sample:
// DOTSEQ and HIDSEQ hold the plotted and hidden bits of the last samples of
// the row (bit 7 the current sample, bit 6 the previous one).
#pragma once

#include <cstdint>

#include "common/ahide.h"
#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "common/state.h"
#include "common/width.h"
#include "volume/hide.h"
#include "volume/row_samples.h"

// One parameter over a slice: sample (PX, PY) of the slice has at + PX dx
// + PY dy, in the arithmetic of the slice's width (modulo 2^B, as the sweep
// steps it; a picture keeps every sample inside the range, so nothing
// wraps). The parameter on the x axis has dx, the one on y dy, and the two
// others neither.
struct SliceParam {
    std::int64_t at = 0, dx = 0, dy = 0;

    bool operator==(const SliceParam&) const = default;
};

// What one slice needs: the layout, the four parameters of its samples at
// the picture's width, the limits of the picture and its orbit rule. The
// slice loop fills it.
struct SliceIn {
    Layout layout;  // PLEN, VX0, VY0
    int bits = 16;  // the width: 16, 32 or 64
    SliceParam AR, AI, BR, BI;
    std::int32_t ITERMIN = 0, ITERMAX = 0;
    std::int16_t COLSTEP = 1;
    bool FILLED = false;
    OrbitRule rule = OrbitRule::MinusA;
    std::int16_t PZ = 0;         // the slice, 0 ... PLEN - 1
    RowKernel kernel = nullptr;  // the fast renderer's row kernel (its drawing's choice)
};

// Row PY of slice in as the row kernels take it: PLEN samples, each
// parameter at + PY dy and stepping by dx along the row. The samples to
// skip and the band of counts handed back are the caller's.
RowSamples slice_row(const SliceIn& in, std::int16_t PY);

// One slice of the whole sweep, top down: whether the pattern draws it, what
// the slice is given when it is drawn (in; its layout also for a skipped
// one) and whether the slice above was skipped (PLANE1).
struct SlicePlan {
    bool drawn = false;
    bool PLANE1 = false;
    SliceIn in;
};

// Counts of a sweep, for the statistics of the render tool.
struct SweepStats {
    std::uint64_t samples = 0;     // samples of drawn slices visited
    std::uint64_t hidden = 0;      // of them on a covered view position
    std::uint64_t tested = 0;      // orbit tests run
    std::uint64_t iterations = 0;  // sum of the escape counts of the tests, but the known ones
    std::uint64_t plotted = 0;     // points plotted
    std::uint64_t reused = 0;      // of the tests, counts taken from a CountTable
    // Of the tests, samples whose outcome the drawing before told (a
    // CountTable's first hits): not plotted, or plotted with a known count.
    // They add nothing to iterations.
    std::uint64_t known = 0;

    SweepStats& operator+=(const SweepStats& o) {
        samples += o.samples;
        hidden += o.hidden;
        tested += o.tested;
        iterations += o.iterations;
        plotted += o.plotted;
        reused += o.reused;
        known += o.known;
        return *this;
    }
};

// Base colour of a sample with escape count ITERATIONS: 0 when it is not
// plotted, 1 when it never escaped (FILLED pictures only), otherwise 2 ... 5,
// the four hues cycling every 4 * COLSTEP counts from ITERMIN up.
constexpr std::int16_t col_class(std::int32_t ITERATIONS, std::int32_t ITERMIN,
                                 std::int32_t ITERMAX, bool FILLED, std::int16_t COLSTEP) {
    if (ITERATIONS < ITERMIN) {
        return 0;
    }
    if (ITERATIONS < ITERMAX) {
        return static_cast<std::int16_t>((((ITERATIONS - ITERMIN) / COLSTEP) & 3) + 2);
    }
    return FILLED ? 1 : 0;
}

// Draw slice in.PZ. S carries the colour and position of the previous sample
// in and out (and PLANE1: the slice directly above was skipped); AHIDE gains
// the bit of every plotted point; snap is the coverage from before this
// slice. orbit_of(AR, AI, BR, BI) gives the escape count of the sample with
// those parameters (units of the slice's width) and plot(x, y, colour) sets
// one screen pixel. Returns the counts of the slice. Map is AHIDETYP, or a
// CoverMap (volume/cover_map.h) for a larger cube.
template <class Map, class OrbitFn, class PlotFn>
SweepStats sweep_slice(const SliceIn& in, SweepState& s, Map& AHIDE, const Map& snap,
                       OrbitFn&& orbit_of, PlotFn&& plot) {
    const std::int16_t PLEN = in.layout.PLEN;
    const std::int16_t VX0 = in.layout.VX0;
    const std::int16_t VY0 = in.layout.VY0;
    const std::int16_t PZ = in.PZ;
    const std::int32_t ITERMIN = in.ITERMIN;
    const std::int32_t ITERMAX = in.ITERMAX;
    const std::int16_t COLSTEP = in.COLSTEP;
    const bool FILLED = in.FILLED;
    const bool PLANE1 = s.PLANE1;
    // The probes one and two rows up look at the slices above; a slice that
    // does not exist counts as free.
    const bool above1 = PZ < PLEN - 1;
    const bool above2 = PZ < PLEN - 2;
    // The four parameters, stepped in unsigned arithmetic and taken at the
    // width for every test.
    const SliceParam* const param[4] = {&in.AR, &in.AI, &in.BR, &in.BI};
    const auto value = [&](std::uint64_t v) { return wrap_width(v, in.bits); };

    std::uint32_t DOTSEQ = s.DOTSEQ;
    std::uint32_t HIDSEQ = s.HIDSEQ;
    std::int16_t COLNEW = s.COLNEW;
    std::int16_t COLOLD = s.COLOLD;
    std::int16_t VXOLD = s.VXOLD;
    std::int16_t VYOLD = s.VYOLD;

    std::uint64_t hiddens = 0, tested = 0, iter_sum = 0, plotted = 0;

    std::uint64_t row_at[4];  // the parameters of the first sample of the row
    for (int p = 0; p < 4; ++p) {
        row_at[p] = static_cast<std::uint64_t>(param[p]->at);
    }
    for (std::int16_t PY = 0; PY < PLEN; ++PY) {
        DOTSEQ = 0;
        HIDSEQ = 0;
        std::uint64_t at[4] = {row_at[0], row_at[1], row_at[2], row_at[3]};
        for (std::int16_t PX = 0; PX < PLEN; ++PX) {
            const ViewPos v = VCOORD(PX, PY, PZ);
            if (HIDDEN(AHIDE, v.VX, v.VY)) {
                HIDSEQ += 128;
                ++hiddens;
            } else {
                const std::int32_t ITERATIONS =
                    orbit_of(value(at[0]), value(at[1]), value(at[2]), value(at[3]));
                ++tested;
                iter_sum += static_cast<std::uint64_t>(ITERATIONS);
                const std::int16_t col = col_class(ITERATIONS, ITERMIN, ITERMAX, FILLED, COLSTEP);
                if (col != 0) {
                    DOTSEQ += 128;
                    SETHIDDEN(AHIDE, v.VX, v.VY);
                    COLNEW = col;
                }
            }
            if ((DOTSEQ & 64) != 0) {
                // The previous sample was plotted: shade it now that its
                // successor is known. The first row of a slice is never
                // brightened here, nor a point followed by a hidden one.
                if (HIDSEQ < 128 && PY > 0 && !HIDDENOLD(&snap, sub16(VXOLD, 1), v.VY)) {
                    if (DOTSEQ < 128) {
                        COLOLD += 5;  // a run of plotted samples ends here
                    }
                    if (!PLANE1) {
                        COLOLD += 5;
                    } else if ((HIDSEQ & 0xF0) == 0 &&
                               (!above1 || !HIDDEN(AHIDE, v.VX, sub16(v.VY, 1))) &&
                               (!above2 || !HIDDEN(AHIDE, v.VX, sub16(v.VY, 2)))) {
                        COLOLD += 5;  // nothing drawn above it since the skipped slice
                    }
                }
                plot(add16(VXOLD, VX0), add16(VYOLD, VY0), COLOLD);
                ++plotted;
            }
            DOTSEQ >>= 1;
            HIDSEQ >>= 1;
            COLOLD = COLNEW;
            VXOLD = v.VX;
            VYOLD = v.VY;
            for (int p = 0; p < 4; ++p) {
                at[p] += static_cast<std::uint64_t>(param[p]->dx);
            }
        }
        if ((DOTSEQ & 64) != 0) {
            // The last sample of the row lies on the side face: brightest band.
            while (COLOLD < 11) {
                COLOLD += 5;
            }
            plot(add16(VXOLD, VX0), add16(VYOLD, VY0), COLOLD);
            ++plotted;
        }
        for (int p = 0; p < 4; ++p) {
            row_at[p] += static_cast<std::uint64_t>(param[p]->dy);
        }
    }

    s.DOTSEQ = static_cast<std::uint8_t>(DOTSEQ);
    s.HIDSEQ = static_cast<std::uint8_t>(HIDSEQ);
    s.COLNEW = COLNEW;
    s.COLOLD = COLOLD;
    s.VXOLD = VXOLD;
    s.VYOLD = VYOLD;

    SweepStats st;
    st.samples = static_cast<std::uint64_t>(PLEN) * static_cast<std::uint64_t>(PLEN);
    st.hidden = hiddens;
    st.tested = tested;
    st.iterations = iter_sum;
    st.plotted = plotted;
    return st;
}
