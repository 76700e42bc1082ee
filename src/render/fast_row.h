// One row of the fast renderer, shared by the per-slice sweep and the wave:
// which samples of the row are hidden, their orbit tests in SIMD lanes, and
// the shading from one plotted sample to the next. The coverage the row asks
// comes from COV, which the two sweeps supply in their own ways.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/consts.h"
#include "common/fixed.h"
#include "platform/graph.h"
#include "render/fast_orbit.h"
#include "render/hide.h"
#include "render/sweep_slice.h"

static_assert(PMAX == ORBITROWMAX, "a row of the cube is one row for the orbit kernel");

namespace fastrow {

struct FASTPLOTTYP {
    std::int16_t VX, VY, COL;
};

// What one row leaves, besides its points: their number, its counts, and
// the registers as the row ends them.
struct FASTROWTYP {
    int NPLOTS = 0;
    SWEEPSTATSTYP ST;
    std::uint8_t DOTSEQ = 0, HIDSEQ = 0;
    bool COLSET = false;  // the row wrote COLNEW
    std::int16_t COLNEW = 0, COLOLD = 0;
    std::int16_t VXOLD = 0, VYOLD = 0;
};

// Bit k of a bit set held in 64-bit words.
inline bool BIT(const std::uint64_t* SET, int k) {
    return (SET[k >> 6] >> (k & 63) & 1) != 0;
}

// The brightening rules of the sweep for plotted sample PX, whose base colour
// is COL, now that sample NX = PX + 1 of the row is known: whether NX is
// hidden or plotted, and the coverage around it. Arrays by sample of the row.
template <class COVTYP>
std::int16_t SHADE(std::int16_t COL, const SLICEINTYP& IN, bool PLANE1, const COVTYP& COV,
                   std::int16_t PY, std::int16_t PX, const std::uint8_t* HID,
                   const std::uint64_t* PLOTTED) {
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    const std::int16_t PZ = IN.PZ;
    const std::int16_t NX = static_cast<std::int16_t>(PX + 1);
    if (NX == PLEN) {
        // The last sample of the row lies on the side face: brightest band.
        while (COL < 11) {
            COL = static_cast<std::int16_t>(COL + 5);
        }
        return COL;
    }
    const VPOSTYP V = VCOORD(NX, PY, PZ);
    const std::int16_t VXOLD = NARROW16(PX + PY);
    // The first row of a slice is never brightened here, nor a point
    // followed by a hidden one, nor one whose neighbour in the row before is
    // covered in the snapshot.
    if (HID[NX] || PY == 0 || COV.OLD(SUB16(VXOLD, 1), V.VY)) {
        return COL;
    }
    if (!BIT(PLOTTED, NX)) {
        COL = static_cast<std::int16_t>(COL + 5);  // a run of plotted samples ends here
    }
    if (!PLANE1) {
        return static_cast<std::int16_t>(COL + 5);
    }
    // Below a skipped slice: brighter only when none of the samples NX - 3
    // ... NX of the row is hidden and nothing is drawn in the two slices
    // above NX (a slice that does not exist counts as free).
    for (int k = NX - 3; k <= NX; ++k) {
        if (k >= 0 && HID[k]) {
            return COL;
        }
    }
    if ((PZ < PLEN - 1 && COV.NOW(V.VX, SUB16(V.VY, 1))) ||
        (PZ < PLEN - 2 && COV.NOW(V.VX, SUB16(V.VY, 2)))) {
        return COL;
    }
    return static_cast<std::int16_t>(COL + 5);
}

// The last seven samples of a row as the sweep's shift registers hold them
// after the row: bit 6 for the last sample, bit 0 for the seventh from last.
template <class FLAGFN>
std::uint8_t SEQOF(FLAGFN&& FLAG, std::int16_t PLEN) {
    std::uint32_t SEQ = 0;
    for (int k = 0; k < 7 && k < PLEN; ++k) {
        SEQ |= (FLAG(PLEN - 1 - k) ? 1u : 0u) << (6 - k);
    }
    return static_cast<std::uint8_t>(SEQ);
}

// Eight flags, one byte each (0 or 1), from the bits of an 8-bit mask, bit 0
// first: a whole column of the map spread over eight samples at once.
struct SPREADTYP {
    std::uint8_t F[256][8];
};
constexpr SPREADTYP SPREADOF() {
    SPREADTYP t{};
    for (int m = 0; m < 256; ++m) {
        for (int b = 0; b < 8; ++b) {
            t.F[m][b] = static_cast<std::uint8_t>(m >> b & 1);
        }
    }
    return t;
}
inline constexpr SPREADTYP SPREAD = SPREADOF();

// HID[PX] := whether sample (PX, PY, PZ) lies on a covered view position, for
// PX = 0 ... PLEN - 1.
//
// The samples whose VX = PX + PY lies in 8c ... 8c + 7 have their bits in
// column byte c of the map, two by two in the four rows VY = 4c - PY - PZ
// ... 4c - PY - PZ + 3 (the two samples of a pair share their row, the first
// of them at an even VX): four bytes one after the other. A column that the
// row covers whole is read at once; the partial ones at the two ends of the
// row position by position. BYTE(offset) reads a byte of the map.
template <class BYTEFN>
void ROWHIDDENBY(BYTEFN&& BYTE, std::int16_t PLEN, std::int16_t PY, std::int16_t PZ,
                 std::uint8_t* HID) {
    const int FIRSTC = (PY + 7) / 8;   // the first whole column
    const int ENDC = (PY + PLEN) / 8;  // past the last whole column
    const int WHOLEFROM = ENDC > FIRSTC ? 8 * FIRSTC - PY : PLEN;
    const int WHOLETO = ENDC > FIRSTC ? 8 * ENDC - PY : PLEN;
    for (int PX = 0; PX < PLEN; ++PX) {
        if (PX == WHOLEFROM) {
            PX = WHOLETO;
            if (PX >= PLEN) {
                break;
            }
        }
        const VPOSTYP V = VCOORD(static_cast<std::int16_t>(PX), PY, PZ);
        HID[PX] = static_cast<std::uint8_t>(BYTE(AHIDEOFS(V.VX, V.VY)) >> (V.VX & 7) & 1);
    }
    for (int c = FIRSTC; c < ENDC; ++c) {
        const int B = c * AHIDEROWS + (4 * c - PY - PZ + AHIDEROW0);
        const unsigned m = (BYTE(B) & 0x03u) | (BYTE(B + 1) & 0x0Cu) | (BYTE(B + 2) & 0x30u) |
                           (BYTE(B + 3) & 0xC0u);
        std::memcpy(HID + 8 * c - PY, SPREAD.F[m], 8);
    }
}

// Draw row PY of slice IN.PZ into R, its points in the order the sweep
// plots them into PLOTS (room for PMAX: every sample of the row is plotted at
// most once). COV answers what the row asks of the coverage: ROW for its
// own positions, NOW for the probes above a sample, OLD for the edge probe
// (all of them as the slices above this one left it).
//
// First which samples are hidden; then the orbit tests of the others, all at
// once, which hand back the counts of the plotted ones. Plotted points are
// few, so the shading goes from one plotted sample to the next rather than
// through every sample.
template <class COVTYP>
void FASTROW(const SLICEINTYP& IN, bool PLANE1, const COVTYP& COV, std::int16_t PY, FASTROWTYP& R,
             FASTPLOTTYP* PLOTS) {
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    const std::int16_t PZ = IN.PZ;

    std::uint8_t HID[PMAX];
    COV.ROW(PLEN, PY, PZ, HID);

    ORBITROWINTYP T;
    T.N = PLEN;
    T.XBEG = IN.F.XBEG;
    T.XSTEP = IN.F.XSTEP;
    // AI gains YSTEP row by row in 16 bits; the same wrap in one step.
    T.AI = NARROW16(IN.F.YBEG + std::int32_t{PY} * IN.F.YSTEP);
    T.BR = IN.BR;
    T.BI = IN.BI;
    T.FROMB = IN.PICNUM == 7;
    T.ITERMAX = IN.ITERMAX;
    T.SKIP = HID;
    // Plotted: from ITERMIN to ITERMAX - 1, and from ITERMAX up when FILLED.
    T.KEEPMIN = IN.ITERMIN;
    T.KEEPMAX = IN.FILLED ? NARROW16(FIXMAX) : NARROW16(IN.ITERMAX - 1);
    ORBITROWOUTTYP O;
    ORBITROW(T, O);

    int NPLOT = 0;
    std::int16_t COLNEW = 0;
    for (int w = 0; w < PMAX / 64; ++w) {
        for (std::uint64_t bits = O.KEPT[w]; bits != 0; bits &= bits - 1) {
            const auto PX = static_cast<std::int16_t>(64 * w + std::countr_zero(bits));
            COLNEW = COLCLASS(O.IT[PX], IN.ITERMIN, IN.ITERMAX, IN.FILLED, IN.COLSTEP);
            const std::int16_t COL = SHADE(COLNEW, IN, PLANE1, COV, PY, PX, HID, O.KEPT);
            const VPOSTYP V = VCOORD(PX, PY, PZ);
            PLOTS[NPLOT++] = {V.VX, V.VY, COL};
        }
    }

    R.NPLOTS = NPLOT;
    R.ST = SWEEPSTATSTYP{};
    R.ST.hidden = static_cast<std::uint64_t>(PLEN - O.TESTED);
    R.ST.tested = static_cast<std::uint64_t>(O.TESTED);
    R.ST.iterations = O.ITERSUM;
    R.ST.plotted = static_cast<std::uint64_t>(NPLOT);
    R.DOTSEQ = SEQOF([&](int k) { return BIT(O.KEPT, k); }, PLEN);
    R.HIDSEQ = SEQOF([&](int k) { return HID[k] != 0; }, PLEN);
    R.COLSET = NPLOT > 0;
    R.COLNEW = COLNEW;
    // COLOLD ends as COLNEW, raised to the brightest band when the last
    // sample was plotted, as the row end does.
    R.COLOLD = BIT(O.KEPT, PLEN - 1) ? PLOTS[NPLOT - 1].COL : COLNEW;
    const VPOSTYP LAST = VCOORD(static_cast<std::int16_t>(PLEN - 1), PY, PZ);
    R.VXOLD = LAST.VX;
    R.VYOLD = LAST.VY;
}

// What a share of a slice's rows leaves (the rows one thread draws in the
// per-slice sweep, one block of rows in the wave): their points, their
// counts, and the last of its rows that plotted anything, with its COLNEW. A
// cache line of its own, so that the threads do not disturb one another.
struct alignas(64) FASTPARTTYP {
    std::vector<FASTPLOTTYP> PLOTS;
    SWEEPSTATSTYP ST;
    int LASTPLOTROW = -1;
    std::int16_t COLNEW = 0;
};

// Put the points of part P to the map and the screen. The map only once the
// slice is done, since its rows read it as it was before; the points of one
// slice lie on distinct positions, so their order does not matter.
inline void PLOTPART(const FASTPARTTYP& P, const LAYOUTTYP& L, AHIDETYP& AHIDE) {
    for (const FASTPLOTTYP& Q : P.PLOTS) {
        SETHIDDEN(AHIDE, Q.VX, Q.VY);
        PUTPIXEL(ADD16(Q.VX, L.VX0), ADD16(Q.VY, L.VY0), Q.COL);
    }
}

// The registers a slice leaves in S: those of its last row LAST, with COLNEW
// that of the last row that plotted anything (or carried in). A last row
// that plotted nothing ends with COLOLD = COLNEW.
inline void SLICEREGS(const FASTROWTYP& LAST, std::int16_t COLNEW, SWEEPTYP& S) {
    S.DOTSEQ = LAST.DOTSEQ;
    S.HIDSEQ = LAST.HIDSEQ;
    S.COLNEW = COLNEW;
    S.COLOLD = LAST.COLSET ? LAST.COLOLD : COLNEW;
    S.VXOLD = LAST.VXOLD;
    S.VYOLD = LAST.VYOLD;
}

}  // namespace fastrow
