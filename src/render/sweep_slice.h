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
#include "common/state.h"
#include "render/hide.h"

// What one slice needs: the layout, the frame, the limits of the picture and
// b of the slice. The slice loop fills it.
struct SLICEINTYP {
    LAYOUTTYP LAYOUT;  // PLEN, VX0, VY0
    FRAMETYP F;        // XBEG, YBEG, XSTEP and YSTEP are read
    std::int16_t ITERMIN = 0, ITERMAX = 0, COLSTEP = 1;
    bool FILLED = false;
    std::int16_t PICNUM = 0;  // picture 7 starts the orbit at b
    std::int16_t PZ = 0;      // the slice, 0 ... PLEN - 1
    std::int16_t BR = 0, BI = 0;
};

// Counts of a sweep, for the statistics of the render tool.
struct SWEEPSTATSTYP {
    std::uint64_t samples = 0;     // samples of drawn slices visited
    std::uint64_t hidden = 0;      // of them on a covered view position
    std::uint64_t tested = 0;      // orbit tests run
    std::uint64_t iterations = 0;  // sum of the escape counts of the tests
    std::uint64_t plotted = 0;     // points plotted

    SWEEPSTATSTYP& operator+=(const SWEEPSTATSTYP& o) {
        samples += o.samples;
        hidden += o.hidden;
        tested += o.tested;
        iterations += o.iterations;
        plotted += o.plotted;
        return *this;
    }
};

// Base colour of a sample with escape count ITERATIONS: 0 when it is not
// plotted, 1 when it never escaped (FILLED pictures only), otherwise 2 ... 5,
// the four hues cycling every 4 * COLSTEP counts from ITERMIN up.
constexpr std::int16_t COLCLASS(std::int16_t ITERATIONS, std::int16_t ITERMIN, std::int16_t ITERMAX,
                                bool FILLED, std::int16_t COLSTEP) {
    if (ITERATIONS < ITERMIN) {
        return 0;
    }
    if (ITERATIONS < ITERMAX) {
        return static_cast<std::int16_t>((((ITERATIONS - ITERMIN) / COLSTEP) & 3) + 2);
    }
    return FILLED ? 1 : 0;
}

// Draw slice IN.PZ. S carries the colour and position of the previous sample
// in and out (and PLANE1: the slice directly above was skipped); AHIDE gains
// the bit of every plotted point; SNAP is the coverage from before this
// slice. ORBITOF(AR, AI, BR, BI, FROMB, ITERMAX) gives the escape count and
// PLOT(x, y, colour) sets one screen pixel. Returns the counts of the slice.
template <class ORBITFN, class PLOTFN>
SWEEPSTATSTYP SWEEPSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP,
                         ORBITFN&& ORBITOF, PLOTFN&& PLOT) {
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    const std::int16_t VX0 = IN.LAYOUT.VX0;
    const std::int16_t VY0 = IN.LAYOUT.VY0;
    const std::int16_t PZ = IN.PZ;
    const std::int16_t ITERMIN = IN.ITERMIN;
    const std::int16_t ITERMAX = IN.ITERMAX;
    const std::int16_t COLSTEP = IN.COLSTEP;
    const bool FILLED = IN.FILLED;
    const bool FROMB = IN.PICNUM == 7;
    const bool PLANE1 = S.PLANE1;
    // The probes one and two rows up look at the slices above; a slice that
    // does not exist counts as free.
    const bool ABOVE1 = PZ < PLEN - 1;
    const bool ABOVE2 = PZ < PLEN - 2;

    std::uint32_t DOTSEQ = S.DOTSEQ;
    std::uint32_t HIDSEQ = S.HIDSEQ;
    std::int16_t COLNEW = S.COLNEW;
    std::int16_t COLOLD = S.COLOLD;
    std::int16_t VXOLD = S.VXOLD;
    std::int16_t VYOLD = S.VYOLD;

    std::uint64_t HIDDENS = 0, TESTED = 0, ITERSUM = 0, PLOTTED = 0;

    std::int16_t AI = IN.F.YBEG;
    for (std::int16_t PY = 0; PY < PLEN; ++PY) {
        DOTSEQ = 0;
        HIDSEQ = 0;
        std::int16_t AR = IN.F.XBEG;
        for (std::int16_t PX = 0; PX < PLEN; ++PX) {
            const VPOSTYP V = VCOORD(PX, PY, PZ);
            if (HIDDEN(AHIDE, V.VX, V.VY)) {
                HIDSEQ += 128;
                ++HIDDENS;
            } else {
                const std::int16_t ITERATIONS = ORBITOF(AR, AI, IN.BR, IN.BI, FROMB, ITERMAX);
                ++TESTED;
                ITERSUM += static_cast<std::uint64_t>(ITERATIONS);
                const std::int16_t COL = COLCLASS(ITERATIONS, ITERMIN, ITERMAX, FILLED, COLSTEP);
                if (COL != 0) {
                    DOTSEQ += 128;
                    SETHIDDEN(AHIDE, V.VX, V.VY);
                    COLNEW = COL;
                }
            }
            if ((DOTSEQ & 64) != 0) {
                // The previous sample was plotted: shade it now that its
                // successor is known. The first row of a slice is never
                // brightened here, nor a point followed by a hidden one.
                if (HIDSEQ < 128 && PY > 0 && !HIDDENOLD(&SNAP, SUB16(VXOLD, 1), V.VY)) {
                    if (DOTSEQ < 128) {
                        COLOLD += 5;  // a run of plotted samples ends here
                    }
                    if (!PLANE1) {
                        COLOLD += 5;
                    } else if ((HIDSEQ & 0xF0) == 0 &&
                               (!ABOVE1 || !HIDDEN(AHIDE, V.VX, SUB16(V.VY, 1))) &&
                               (!ABOVE2 || !HIDDEN(AHIDE, V.VX, SUB16(V.VY, 2)))) {
                        COLOLD += 5;  // nothing drawn above it since the skipped slice
                    }
                }
                PLOT(ADD16(VXOLD, VX0), ADD16(VYOLD, VY0), COLOLD);
                ++PLOTTED;
            }
            DOTSEQ >>= 1;
            HIDSEQ >>= 1;
            COLOLD = COLNEW;
            VXOLD = V.VX;
            VYOLD = V.VY;
            AR = ADD16(AR, IN.F.XSTEP);
        }
        if ((DOTSEQ & 64) != 0) {
            // The last sample of the row lies on the side face: brightest band.
            while (COLOLD < 11) {
                COLOLD += 5;
            }
            PLOT(ADD16(VXOLD, VX0), ADD16(VYOLD, VY0), COLOLD);
            ++PLOTTED;
        }
        AI = ADD16(AI, IN.F.YSTEP);
    }

    S.DOTSEQ = static_cast<std::uint8_t>(DOTSEQ);
    S.HIDSEQ = static_cast<std::uint8_t>(HIDSEQ);
    S.COLNEW = COLNEW;
    S.COLOLD = COLOLD;
    S.VXOLD = VXOLD;
    S.VYOLD = VYOLD;

    SWEEPSTATSTYP ST;
    ST.samples = static_cast<std::uint64_t>(PLEN) * static_cast<std::uint64_t>(PLEN);
    ST.hidden = HIDDENS;
    ST.tested = TESTED;
    ST.iterations = ITERSUM;
    ST.plotted = PLOTTED;
    return ST;
}
