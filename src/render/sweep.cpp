#include "render/sweep.h"

#include <cstring>
#include <string>

#include "app/getch.h"
#include "common/consts.h"
#include "common/fixed.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "render/fast.h"
#include "render/hide.h"
#include "render/orbit.h"
#include "stopwatch/timer.h"

namespace {

SWEEPSTATSTYP STATS;

// Does the pattern draw slice PZ? Character (PZ mod L) + 1 governs it, so
// the first character belongs to the bottom slice.
bool SLICEDRAWN(const std::string& SLICES, std::int16_t PZ) {
    return SLICES[static_cast<std::size_t>(PZ) % SLICES.size()] != '-';
}

}  // namespace

SWEEPSTATSTYP REFSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP) {
    return SWEEPSLICE(
        IN, S, AHIDE, SNAP,
        [](std::int16_t AR, std::int16_t AI, std::int16_t BR, std::int16_t BI, bool FROMB,
           std::int16_t ITERMAX) { return ORBIT(AR, AI, BR, BI, FROMB, ITERMAX); },
        [](std::int16_t x, std::int16_t y, std::int16_t colour) { PUTPIXEL(x, y, colour); });
}

void PICTUREBY(SLICEFN SLICE) {
    AHIDETYP& AHIDE = PIC.AHIDE;
    AHIDETYP* const AHIDOLDPTR = ONCE.AHIDOLDPTR;
    const std::string& SLICES = PIC.P.SLICES;

    SLICEINTYP IN;
    IN.LAYOUT = ONCE.LAYOUT;
    IN.F = PIC.F;
    IN.ITERMIN = PIC.P.ITERMIN;
    IN.ITERMAX = PIC.P.ITERMAX;
    IN.COLSTEP = PIC.P.COLSTEP;
    IN.FILLED = PIC.P.FILLED;
    IN.PICNUM = RUN.PICNUM;
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    const std::int16_t ZSTEP = IN.F.ZSTEP;

    STATS = SWEEPSTATSTYP{};
    std::memset(&AHIDE, 0, sizeof AHIDE);
    SNAPSHOT(AHIDOLDPTR, AHIDE);
    RUN.CH = 0;
    SWEEP.PLANE1 = false;
    std::int16_t BI = IN.F.TBEG;
    std::int16_t BR = ADD16((PLEN - 1) * ZSTEP, IN.F.ZBEG);
    std::int16_t PZ = static_cast<std::int16_t>(PLEN - 1);
    TIMER(1);

    // The loop tests before the first slice, so a cube without samples
    // (PLEN 0 on a tiny screen) is an empty drawing rather than a lookup of
    // slice -1.
    while (PZ >= 0 && RUN.CH == 0) {
        if (!SLICEDRAWN(SLICES, PZ)) {
            SWEEP.PLANE1 = true;
        } else {
            if (IN.PICNUM == 3) {
                BI = ADD16(BR, BR);  // picture 3: Im b = 2 Re b, slice by slice
            }
            IN.PZ = PZ;
            IN.BR = BR;
            IN.BI = BI;
            STATS += SLICE(IN, SWEEP, AHIDE, *AHIDOLDPTR);
            SNAPSHOT(AHIDOLDPTR, AHIDE);
            SWEEP.PLANE1 = false;
        }
        BR = SUB16(BR, ZSTEP);
        PZ = static_cast<std::int16_t>(PZ - 1);

        if (KEYPRESSED()) {
            GETCH(0);
        }
        if (RUN.CH != 0 && RUN.CH != CR && RUN.CH != ESC) {
            RUN.CH = 0;  // any other key means nothing while drawing
            BELL();
        }
    }
    TIMER(2);
}

void PICTURE() {
    PICTUREBY(FASTSLICE);
}

const SWEEPSTATSTYP& SWEEPSTATS() {
    return STATS;
}
