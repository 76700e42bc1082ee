#include "render/sweep.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/getch.h"
#include "common/consts.h"
#include "common/fixed.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "render/fast.h"
#include "render/fast_pool.h"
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

// What every slice of the current picture is given, but for PZ and b.
SLICEINTYP PICTUREIN() {
    SLICEINTYP IN;
    IN.LAYOUT = ONCE.LAYOUT;
    IN.F = PIC.F;
    IN.ITERMIN = PIC.P.ITERMIN;
    IN.ITERMAX = PIC.P.ITERMAX;
    IN.COLSTEP = PIC.P.COLSTEP;
    IN.FILLED = PIC.P.FILLED;
    IN.PICNUM = RUN.PICNUM;
    return IN;
}

// The slices of the current picture from the top, as the slice loop goes
// through them: whether each is drawn, b as it stands at each drawn one,
// and whether the slice above was skipped. A cube without samples (PLEN 0
// on a tiny screen) has none.
std::vector<FASTPLANTYP> SWEEPPLAN() {
    const SLICEINTYP IN0 = PICTUREIN();
    const std::int16_t PLEN = IN0.LAYOUT.PLEN;
    const std::int16_t ZSTEP = IN0.F.ZSTEP;
    std::vector<FASTPLANTYP> PLAN;
    bool PLANE1 = false;
    std::int16_t BI = IN0.F.TBEG;
    std::int16_t BR = ADD16((PLEN - 1) * ZSTEP, IN0.F.ZBEG);
    for (std::int16_t PZ = static_cast<std::int16_t>(PLEN - 1); PZ >= 0; --PZ) {
        FASTPLANTYP E;
        E.DRAWN = SLICEDRAWN(PIC.P.SLICES, PZ);
        if (E.DRAWN && IN0.PICNUM == 3) {
            BI = ADD16(BR, BR);  // picture 3: Im b = 2 Re b, slice by slice
        }
        E.PLANE1 = PLANE1;
        E.IN = IN0;
        E.IN.PZ = PZ;
        E.IN.BR = BR;
        E.IN.BI = BI;
        PLANE1 = !E.DRAWN;
        PLAN.push_back(E);
        BR = SUB16(BR, ZSTEP);
    }
    return PLAN;
}

// Before the first slice: no counts, no coverage, no key, and the stopwatch
// running.
void SWEEPBEGIN() {
    STATS = SWEEPSTATSTYP{};
    std::memset(&PIC.AHIDE, 0, sizeof PIC.AHIDE);
    SNAPSHOT(ONCE.AHIDOLDPTR, PIC.AHIDE);
    RUN.CH = 0;
    SWEEP.PLANE1 = false;
    TIMER(1);
}

// The poll after every slice: Enter or Esc stay in CH and stop the drawing.
void POLLKEY() {
    if (KEYPRESSED()) {
        GETCH(0);
    }
    if (RUN.CH != 0 && RUN.CH != CR && RUN.CH != ESC) {
        RUN.CH = 0;  // any other key means nothing while drawing
        BELL();
    }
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
    const std::vector<FASTPLANTYP> PLAN = SWEEPPLAN();
    SWEEPBEGIN();
    for (const FASTPLANTYP& E : PLAN) {
        if (RUN.CH != 0) {
            break;
        }
        if (!E.DRAWN) {
            SWEEP.PLANE1 = true;
        } else {
            STATS += SLICE(E.IN, SWEEP, AHIDE, *AHIDOLDPTR);
            SNAPSHOT(AHIDOLDPTR, AHIDE);
            SWEEP.PLANE1 = false;
        }
        POLLKEY();
    }
    TIMER(2);
}

void PICTURE() {
    const std::vector<FASTPLANTYP> PLAN = SWEEPPLAN();
    SWEEPBEGIN();
    FASTSWEEP(POOLTHREADS(ONCE.THREADS), PLAN, SWEEP, PIC.AHIDE, STATS, [] {
        POLLKEY();
        return RUN.CH == 0;
    });
    // The snapshot follows the map after every drawn slice, and nothing looks
    // at it while the slices are drawn: one copy at the end leaves what a
    // copy after every slice leaves.
    SNAPSHOT(ONCE.AHIDOLDPTR, PIC.AHIDE);
    TIMER(2);
}

const SWEEPSTATSTYP& SWEEPSTATS() {
    return STATS;
}
