// The fast slice: rows on the worker pool, each row tested in SIMD lanes and
// shaded from one plotted sample to the next; the points gathered by thread
// and applied afterwards on the calling thread.
#include "render/fast.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/consts.h"
#include "common/fixed.h"
#include "platform/graph.h"
#include "render/fast_orbit.h"
#include "render/fast_pool.h"
#include "render/hide.h"

static_assert(PMAX == ORBITROWMAX, "a row of the cube is one row for the orbit kernel");

namespace {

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
bool BIT(const std::uint64_t* SET, int k) {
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
constexpr SPREADTYP SPREAD = SPREADOF();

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

// The coverage a row of the per-slice sweep reads: the map as it was before
// the slice (AHIDE, which the rows leave alone) and the snapshot.
struct MAPCOVTYP {
    const AHIDETYP& AHIDE;
    const AHIDETYP& SNAP;
    // HID of a row: which of its samples lie on covered positions.
    void ROW(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, std::uint8_t* HID) const {
        ROWHIDDENBY([&](int ofs) { return unsigned{AHIDE.B[ofs]}; }, PLEN, PY, PZ, HID);
    }
    // The exposure probes above a sample.
    bool NOW(std::int16_t VX, std::int16_t VY) const { return HIDDEN(AHIDE, VX, VY); }
    // The edge probe, in the snapshot.
    bool OLD(std::int16_t VX, std::int16_t VY) const { return HIDDENOLD(&SNAP, VX, VY); }
};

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
// per-slice sweep, one job's block of rows in the wave): their points, their
// counts, and the last of its rows that plotted anything, with its COLNEW. A
// cache line of its own, so that the threads do not disturb one another.
struct alignas(64) FASTPARTTYP {
    std::vector<FASTPLOTTYP> PLOTS;
    SWEEPSTATSTYP ST;
    int LASTPLOTROW = -1;
    std::int16_t COLNEW = 0;
};

// The threads' parts and the summary of the slice's last row, kept from
// slice to slice.
struct FASTSLICEBUFTYP {
    std::vector<FASTPARTTYP> PARTS;
    FASTROWTYP LAST;
};
FASTSLICEBUFTYP& BUF() {
    static FASTSLICEBUFTYP buf;
    return buf;
}

}  // namespace

SWEEPSTATSTYP FASTSLICEON(int THREADS, const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE,
                          const AHIDETYP& SNAP) {
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    SWEEPSTATSTYP ST;
    ST.samples = static_cast<std::uint64_t>(PLEN) * static_cast<std::uint64_t>(PLEN);
    if (PLEN <= 0) {
        return ST;
    }
    THREADS = std::max(1, THREADS);
    FASTSLICEBUFTYP& B = BUF();
    if (B.PARTS.size() < static_cast<std::size_t>(THREADS)) {
        B.PARTS.resize(static_cast<std::size_t>(THREADS));
    }
    for (int w = 0; w < THREADS; ++w) {
        FASTPARTTYP& P = B.PARTS[static_cast<std::size_t>(w)];
        P.PLOTS.clear();
        P.ST = SWEEPSTATSTYP{};
        P.LASTPLOTROW = -1;
    }
    const bool PLANE1 = S.PLANE1;
    const MAPCOVTYP MAPCOV{AHIDE, SNAP};
    POOLRUN(THREADS, PLEN, [&](int PY, int w) {
        FASTPLOTTYP PLOTS[PMAX];
        FASTROWTYP R;
        FASTROW(IN, PLANE1, MAPCOV, static_cast<std::int16_t>(PY), R, PLOTS);
        FASTPARTTYP& P = B.PARTS[static_cast<std::size_t>(w)];
        P.PLOTS.insert(P.PLOTS.end(), PLOTS, PLOTS + R.NPLOTS);
        P.ST += R.ST;
        if (R.COLSET && PY > P.LASTPLOTROW) {
            P.LASTPLOTROW = PY;
            P.COLNEW = R.COLNEW;
        }
        if (PY == PLEN - 1) {
            B.LAST = R;
        }
    });

    // The points go to the map and the screen; the map only now, since the
    // rows read it as it was before the slice. The points of one slice lie
    // on distinct positions, so their order does not matter. COLNEW is that
    // of the last row that plotted anything, or kept.
    const std::int16_t VX0 = IN.LAYOUT.VX0;
    const std::int16_t VY0 = IN.LAYOUT.VY0;
    std::int16_t COLNEW = S.COLNEW;
    int LASTPLOTROW = -1;
    for (int w = 0; w < THREADS; ++w) {
        const FASTPARTTYP& P = B.PARTS[static_cast<std::size_t>(w)];
        for (const FASTPLOTTYP& Q : P.PLOTS) {
            SETHIDDEN(AHIDE, Q.VX, Q.VY);
            PUTPIXEL(ADD16(Q.VX, VX0), ADD16(Q.VY, VY0), Q.COL);
        }
        ST += P.ST;
        if (P.LASTPLOTROW > LASTPLOTROW) {
            LASTPLOTROW = P.LASTPLOTROW;
            COLNEW = P.COLNEW;
        }
    }
    const FASTROWTYP& LAST = B.LAST;
    S.DOTSEQ = LAST.DOTSEQ;
    S.HIDSEQ = LAST.HIDSEQ;
    S.COLNEW = COLNEW;
    // A last row that plotted nothing ends with COLOLD = COLNEW, carried in.
    S.COLOLD = LAST.COLSET ? LAST.COLOLD : COLNEW;
    S.VXOLD = LAST.VXOLD;
    S.VYOLD = LAST.VYOLD;
    return ST;
}

SWEEPSTATSTYP FASTSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP) {
    return FASTSLICEON(POOLTHREADS(ONCE.THREADS), IN, S, AHIDE, SNAP);
}

// ---------------------------------------------------------------------------
// The whole sweep as a pipeline.
//
// Where the rows of a slice look: sample (PX, PY, PZ) is on the view position
// of samples (PX + j, PY - j, PZ + j) of the slices above; the probes one and
// two rows up are on those of (PX + j, PY - j, PZ + 1 + j) and (PX - 1 + j,
// PY + 1 - j, PZ + 1 + j), j >= 0; the edge probe on those of (PX - 1 + m,
// PY - m, PZ - 1 + m), m >= 2. The probes one and two rows up are asked only
// below a skipped slice (PLANE1). So row PY of a slice reads only what rows
// 0 ... PY - 1 of the slice right above have plotted, or, below skipped
// slices, rows 0 ... PY of the drawn slice above them; and the slices above
// that one only in rows that those rows waited for in turn. A row can start
// as soon as those are done, long before the slice above is finished: the
// slices go down the cube in a wave, a few of them at once, and no thread
// waits for a whole slice to end.
//
// The coverage the rows read is an owner map: for every view position the
// slice that plotted it (PZ + 1; 0 for none). Every position is plotted once
// at most, and a row asks only whether a slice above its own plotted it; a
// position that the same slice or one below is plotting at that moment
// gives "no" whether the write is seen or not. The points, counts and
// registers of each slice are gathered by blocks of rows and applied on the
// calling thread strictly slice by slice, each slice followed by the poll;
// when the poll stops the drawing, what the slices below have done is
// dropped (the coverage map and the screen only ever see applied slices).

namespace {

constexpr int ROWSPERJOB = 8;  // rows of a slice per job
constexpr int BLOCKSMAX = (PMAX + ROWSPERJOB - 1) / ROWSPERJOB;
constexpr int AHEAD = 8;  // drawn slices in the works at most, the next applied among them

// The owner map: view position (VX, VY) at line VX - 2 VY (VX and that line
// have the same parity), entry VX div 2, so that the samples of a row lie on
// two lines next to each other. A few lines to spare on both sides.
constexpr int OWNLINE0 = 2 * 128 + 10;                       // line of VX - 2 VY = 0
constexpr int OWNLINES = OWNLINE0 + 511 + 2 * 383 + 1 + 10;  // up to VX 511, VY -383
constexpr int OWNSIZE = OWNLINES * 256;

inline std::int32_t OWNIDX(std::int16_t VX, std::int16_t VY) {
    return (std::int32_t{VX} - 2 * std::int32_t{VY} + OWNLINE0) * 256 + (std::int32_t{VX} >> 1);
}

// The coverage a row of the pipeline reads: a position is covered when a
// slice above PZ plotted it, as the owner map tells. A sample's own position
// can also be read from a plain bit map of everything plotted so far (LIVE):
// the only samples below on it, (PX - j, PY + j, PZ - j), start only after
// row PY of this slice is done (the wave), so none of them has plotted yet
// when the row asks. The probes do not have that guarantee (the samples below on them
// may be done already) and ask the owner map; they are asked only about
// plotted samples, which are few.
struct OWNCOVTYP {
    std::uint16_t* OWN;
    std::uint8_t* LIVE;
    std::uint16_t SELF;  // PZ + 1, the mark of this slice
    bool AT(std::int16_t VX, std::int16_t VY) const {
        return std::atomic_ref<std::uint16_t>(OWN[OWNIDX(VX, VY)]).load(std::memory_order_relaxed) >
               SELF;
    }
    void ROW(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, std::uint8_t* HID) const {
        ROWHIDDENBY(
            [&](int ofs) {
                return unsigned{
                    std::atomic_ref<std::uint8_t>(LIVE[ofs]).load(std::memory_order_relaxed)};
            },
            PLEN, PY, PZ, HID);
    }
    bool NOW(std::int16_t VX, std::int16_t VY) const { return AT(VX, VY); }
    bool OLD(std::int16_t VX, std::int16_t VY) const { return AT(VX, VY); }
};

// The place of one drawn slice in the works (drawn slice i in place i mod
// AHEAD): its blocks, the summary of its last row, and for every row the
// number of the drawn slice (counted from the top, from 1) whose row it is
// once that row is finished (a job finishes its rows in order).
struct SLOTTYP {
    FASTPARTTYP BLK[BLOCKSMAX];
    FASTROWTYP LAST;
    alignas(64) std::atomic<int> DONE[PMAX] = {};
};

struct PIPEBUFTYP {
    std::vector<std::uint16_t> OWN = std::vector<std::uint16_t>(OWNSIZE);
    AHIDETYP LIVE{};  // every point plotted so far, applied or not
    std::unique_ptr<SLOTTYP[]> SLOTS = std::make_unique<SLOTTYP[]>(AHEAD);
};
PIPEBUFTYP& PIPEBUF() {
    static PIPEBUFTYP buf;
    return buf;
}

// One picture's pipeline. Job j is block j mod NB (rows ROWSPERJOB times
// that on) of drawn slice j div NB; jobs are taken in that order.
struct PIPETYP {
    PIPETYP(const std::vector<FASTPLANTYP>& plan, PIPEBUFTYP& buf) : PLAN(plan), B(buf) {}
    const std::vector<FASTPLANTYP>& PLAN;
    std::vector<int> DRAWN;  // the plan's entries of the drawn slices, top down
    int PLEN = 0;
    int NB = 0;  // blocks a slice
    int NJOBS = 0;
    PIPEBUFTYP& B;
    std::atomic<int> NEXT{0};     // the next job to take
    std::atomic<int> APPLIED{0};  // drawn slices applied
    std::atomic<bool> STOP{false};
    std::exception_ptr FAILED;  // what the poll threw
};

// Set when the program ends by exit() during a poll: the threads drop their
// jobs, so that the pool can join them.
std::atomic<bool> QUITTING{false};

bool STOPPED(const PIPETYP& P) {
    return P.STOP.load(std::memory_order_relaxed) || QUITTING.load(std::memory_order_relaxed);
}

void RELAX(int& spins) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (++spins % 64 == 0) {
        std::this_thread::yield();
    }
}

// Whether row PY of drawn slice i is done, or the slice applied already (its
// place may then hold a later slice).
bool ROWDONE(PIPETYP& P, int i, int PY) {
    return P.B.SLOTS[static_cast<std::size_t>(i % AHEAD)].DONE[PY].load(
               std::memory_order_acquire) == i + 1 ||
           P.APPLIED.load(std::memory_order_acquire) > i;
}

// The last row of block k.
int LASTROW(const PIPETYP& P, int k) {
    return std::min(P.PLEN - 1, (k + 1) * ROWSPERJOB - 1);
}

// The next job, when its slice is near enough the one being applied and not
// below drawn slice UPTO; -1 when there is none to take now, -2 when there
// are none left.
int TAKEJOB(PIPETYP& P, int UPTO) {
    int j = P.NEXT.load(std::memory_order_relaxed);
    for (;;) {
        if (j >= P.NJOBS || STOPPED(P)) {
            return -2;
        }
        if (j / P.NB >= P.APPLIED.load(std::memory_order_acquire) + AHEAD || j / P.NB > UPTO) {
            return -1;
        }
        if (P.NEXT.compare_exchange_weak(j, j + 1, std::memory_order_acq_rel,
                                         std::memory_order_relaxed)) {
            return j;
        }
    }
}

// Wait until rows 0 ... NEED of drawn slice i are done; KNOWN counts its
// blocks known to be done already. False when the drawing stops meanwhile.
bool WAITROWS(PIPETYP& P, int i, int NEED, int& KNOWN) {
    int spins = 0;
    const auto WAITROW = [&](int PY) {
        while (!ROWDONE(P, i, PY)) {
            if (STOPPED(P)) {
                return false;
            }
            RELAX(spins);
        }
        return true;
    };
    for (; KNOWN < NEED / ROWSPERJOB; ++KNOWN) {
        if (!WAITROW(LASTROW(P, KNOWN))) {
            return false;
        }
    }
    return WAITROW(NEED);
}

// Run job j: draw its rows, each as soon as the rows of the drawn slice above
// that it reads are done, and mark their points in the owner map. Gives up
// when the drawing stops meanwhile.
void RUNJOB(PIPETYP& P, int j) {
    const int i = j / P.NB;
    const int b = j % P.NB;
    const FASTPLANTYP& E = P.PLAN[static_cast<std::size_t>(P.DRAWN[static_cast<std::size_t>(i)])];
    const SLICEINTYP& IN = E.IN;
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    SLOTTYP& SL = P.B.SLOTS[static_cast<std::size_t>(i % AHEAD)];
    FASTPARTTYP& BO = SL.BLK[b];
    BO.PLOTS.clear();
    BO.ST = SWEEPSTATSTYP{};
    BO.LASTPLOTROW = -1;
    const auto SELF = static_cast<std::uint16_t>(IN.PZ + 1);
    const OWNCOVTYP COV{P.B.OWN.data(), P.B.LIVE.B, SELF};
    const int END = std::min<int>(PLEN, (b + 1) * ROWSPERJOB);
    int KNOWN = 0;
    for (int PY = b * ROWSPERJOB; PY < END; ++PY) {
        // Below the slice right above, rows up to PY - 1 of it; below a gap,
        // up to PY of the drawn slice above it.
        const int NEED = E.PLANE1 ? PY : PY - 1;
        if (i > 0 && NEED >= 0 && !WAITROWS(P, i - 1, NEED, KNOWN)) {
            return;
        }
        FASTPLOTTYP PLOTS[PMAX];
        FASTROWTYP R;
        FASTROW(IN, E.PLANE1, COV, static_cast<std::int16_t>(PY), R, PLOTS);
        for (int q = 0; q < R.NPLOTS; ++q) {
            const FASTPLOTTYP& Q = PLOTS[q];
            std::atomic_ref<std::uint16_t>(P.B.OWN[static_cast<std::size_t>(OWNIDX(Q.VX, Q.VY))])
                .store(SELF, std::memory_order_relaxed);
            std::atomic_ref<std::uint8_t>(P.B.LIVE.B[AHIDEOFS(Q.VX, Q.VY)])
                .fetch_or(static_cast<std::uint8_t>(1u << (Q.VX & 7)), std::memory_order_relaxed);
        }
        BO.PLOTS.insert(BO.PLOTS.end(), PLOTS, PLOTS + R.NPLOTS);
        BO.ST += R.ST;
        if (R.COLSET) {
            BO.LASTPLOTROW = PY;
            BO.COLNEW = R.COLNEW;
        }
        if (PY == PLEN - 1) {
            SL.LAST = R;
        }
        SL.DONE[PY].store(i + 1, std::memory_order_release);
    }
}

// Put drawn slice i to the map and the screen and take its counts and
// registers, as FASTSLICEON does with a slice.
void APPLYSLICE(PIPETYP& P, int i, SWEEPTYP& S, AHIDETYP& AHIDE, SWEEPSTATSTYP& STATS) {
    const SLICEINTYP& IN =
        P.PLAN[static_cast<std::size_t>(P.DRAWN[static_cast<std::size_t>(i)])].IN;
    const SLOTTYP& SL = P.B.SLOTS[static_cast<std::size_t>(i % AHEAD)];
    const std::int16_t VX0 = IN.LAYOUT.VX0;
    const std::int16_t VY0 = IN.LAYOUT.VY0;
    SWEEPSTATSTYP ST;
    ST.samples =
        static_cast<std::uint64_t>(IN.LAYOUT.PLEN) * static_cast<std::uint64_t>(IN.LAYOUT.PLEN);
    std::int16_t COLNEW = S.COLNEW;
    for (int b = 0; b < P.NB; ++b) {
        const FASTPARTTYP& BO = SL.BLK[b];
        for (const FASTPLOTTYP& Q : BO.PLOTS) {
            SETHIDDEN(AHIDE, Q.VX, Q.VY);
            PUTPIXEL(ADD16(Q.VX, VX0), ADD16(Q.VY, VY0), Q.COL);
        }
        ST += BO.ST;
        if (BO.LASTPLOTROW >= 0) {
            COLNEW = BO.COLNEW;  // blocks in row order: the last one that plotted wins
        }
    }
    const FASTROWTYP& LAST = SL.LAST;
    S.DOTSEQ = LAST.DOTSEQ;
    S.HIDSEQ = LAST.HIDSEQ;
    S.COLNEW = COLNEW;
    S.COLOLD = LAST.COLSET ? LAST.COLOLD : COLNEW;
    S.VXOLD = LAST.VXOLD;
    S.VYOLD = LAST.VYOLD;
    STATS += ST;
    P.APPLIED.store(i + 1, std::memory_order_release);
}

// The calling thread: the slices in order, each drawn slice applied as soon
// as its jobs are done (taking jobs itself meanwhile), each slice followed by
// the poll.
void APPLYALL(PIPETYP& P, SWEEPTYP& S, AHIDETYP& AHIDE, SWEEPSTATSTYP& STATS,
              const std::function<bool()>& POLL) {
    int i = 0;
    for (const FASTPLANTYP& E : P.PLAN) {
        if (!E.DRAWN) {
            S.PLANE1 = true;
        } else {
            int spins = 0;
            for (int k = 0; k < P.NB; ++k) {
                while (!ROWDONE(P, i, LASTROW(P, k))) {
                    // Only jobs of this slice, which wait for nothing: the
                    // slice above is applied.
                    const int j = TAKEJOB(P, i);
                    if (j >= 0) {
                        RUNJOB(P, j);
                    } else {
                        RELAX(spins);
                    }
                }
            }
            APPLYSLICE(P, i, S, AHIDE, STATS);
            S.PLANE1 = false;
            ++i;
        }
        bool GOON = false;
        try {
            GOON = POLL();
        } catch (...) {
            // A back end that ends the program by unwinding: the other threads
            // leave first, then it goes on from FASTSWEEP.
            P.FAILED = std::current_exception();
        }
        if (!GOON) {
            break;
        }
    }
    P.STOP.store(true, std::memory_order_relaxed);
}

// The other threads: jobs until the drawing ends.
void WORKJOBS(PIPETYP& P) {
    int spins = 0;
    while (!STOPPED(P)) {
        const int j = TAKEJOB(P, P.NJOBS);
        if (j >= 0) {
            RUNJOB(P, j);
        } else {
            RELAX(spins);
        }
    }
}

}  // namespace

void FASTSWEEP(int THREADS, const std::vector<FASTPLANTYP>& PLAN, SWEEPTYP& S, AHIDETYP& AHIDE,
               SWEEPSTATSTYP& STATS, const std::function<bool()>& POLL) {
    PIPEBUFTYP& B = PIPEBUF();
    PIPETYP P(PLAN, B);
    for (std::size_t e = 0; e < PLAN.size(); ++e) {
        if (PLAN[e].DRAWN) {
            P.DRAWN.push_back(static_cast<int>(e));
        }
    }
    const int PLEN = PLAN.empty() ? 0 : PLAN.front().IN.LAYOUT.PLEN;
    P.PLEN = PLEN;
    P.NB = (PLEN + ROWSPERJOB - 1) / ROWSPERJOB;
    P.NJOBS = P.NB * static_cast<int>(P.DRAWN.size());
    std::fill(B.OWN.begin(), B.OWN.end(), std::uint16_t{0});
    std::memset(&B.LIVE, 0, sizeof B.LIVE);
    for (int s = 0; s < AHEAD; ++s) {
        for (std::atomic<int>& D : B.SLOTS[static_cast<std::size_t>(s)].DONE) {
            D.store(0, std::memory_order_relaxed);
        }
    }
    THREADS = std::max(1, THREADS);
    if (THREADS > 1) {
        // The pool exists before the handler that lets its threads go is
        // registered, so that exit() runs the handler before it joins them.
        POOLRUN(THREADS, 2, [](int, int) {});
        static const bool HANDLER =
            std::atexit([] { QUITTING.store(true, std::memory_order_relaxed); }) == 0;
        (void)HANDLER;
    }
    bool APPLYING = false;  // the calling thread has taken the applying part
    POOLRUN(THREADS, THREADS, [&](int, int w) {
        if (w == 0 && !APPLYING) {
            APPLYING = true;
            APPLYALL(P, S, AHIDE, STATS, POLL);
        } else {
            WORKJOBS(P);
        }
    });
    if (P.FAILED) {
        std::rethrow_exception(P.FAILED);
    }
}
