// The whole sweep as a pipeline: FASTSWEEP.
//
// What a row reads of the slices above. Sample (PX, PY, PZ) lies on the
// view position of samples (PX + d, PY - d, PZ + d); its edge probe on that
// of (PX - 1 + m, PY - m, PZ - 1 + m), m >= 2; and the probes one and two
// rows up, asked only below a skipped slice (PLANE1), on those of
// (PX + d, PY + 1 - d, PZ + d) and (PX - 1 + d, PY + 2 - d, PZ + d), d >= 1.
// So of a drawn slice d slices up, row PY of a slice reads rows PY - d - 1
// and PY - d, and below a gap also PY - d + 1 and PY - d + 2. Row PY waits
// for just those rows of the drawn slice right above (D1 slices up), and
// each of them waited in the same way for the slice above that: what they
// waited for there spans one row more on either side than row PY reads
// there, and so on up the cube. A row can start as soon as a few rows of the
// slice above are done: the slices go down the cube in a wave, many at
// once, and nobody waits for a whole slice to end. (The same chain of waits
// runs from any row down to the samples below on its own positions: they
// start only after the row is done.)
//
// The coverage the rows read is an owner map: for every view position the
// slice that plotted it (PZ + 1, above the picture's base; anything below
// the base, left by an earlier picture, counts as none). Every position is plotted once
// at most, and a row asks only whether a slice above its own plotted it; a
// position that the same slice or one below is plotting at that moment
// gives "no" whether the write is seen or not. The points, counts and
// registers of each slice are gathered by blocks of rows and applied on the
// calling thread strictly slice by slice, each slice followed by the poll;
// when the poll stops the drawing, what the slices below have done is
// dropped (the coverage map and the screen only ever see applied slices).
//
// Who draws what: the rows of every slice are cut into blocks, and every
// thread but the calling one has a home range of blocks, which it draws
// slice after slice, from its last block up to its first. A line of sight
// goes one row down with every slice down, so what a row reads of the owner
// map was mostly written by the same thread a slice before and stays in its
// core's cache. Drawing the range bottom up, a thread needs its upper
// neighbour's rows of the slice above only for its last block, and those
// were that neighbour's first: the threads hardly ever wait for each other.
// Blocks are claimed before they are drawn, so that each is drawn once. The
// ranges are even; the work is not (the rows near the top of a slice are
// seldom hidden, and some cores are slower than others), and it evens out by
// itself: a thread that has to wait for a row claims and draws that row's
// block if its owner has not come to it yet, and one that has nothing to do
// draws blocks that the thread furthest behind has not come to.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/consts.h"
#include "render/fast.h"
#include "render/fast_pool.h"
#include "render/fast_row.h"
#include "render/hide.h"

using namespace fastrow;

namespace {

constexpr int ROWSPERJOB = 4;  // rows of a block
constexpr int BLOCKSMAX = (PMAX + ROWSPERJOB - 1) / ROWSPERJOB;
constexpr int AHEAD = 16;  // drawn slices in the works at most, the next applied among them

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
// slice above PZ plotted it, as the owner map tells.
struct OWNCOVTYP {
    std::uint16_t* OWN;
    std::uint16_t SELF;  // the mark of this slice: the picture's base + PZ + 1
    // A probe: a slice below may be writing the entry at that moment, so it
    // is read as an atomic.
    bool AT(std::int16_t VX, std::int16_t VY) const {
        return std::atomic_ref<std::uint16_t>(OWN[OWNIDX(VX, VY)]).load(std::memory_order_relaxed) >
               SELF;
    }
    // The row's own positions. The samples at even PX - PY lie on line
    // 2 (PY + PZ), those at odd PX - PY on the next, each at entry
    // (PX + PY) div 2: two runs of entries. Only the samples below on them,
    // (PX - j, PY + j, PZ - j), write them, and those start after this row
    // is done (the wave), so they are read as plain memory, many at once.
    void ROW(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, std::uint8_t* HID) const {
        const std::uint16_t* EVEN = OWN + (2 * (PY + PZ) + OWNLINE0) * 256;
        const std::uint16_t* ODD = EVEN + 256;
        const int Q0 = PY >> 1;                          // the first entry
        const int NQ = ((PY + PLEN - 1) >> 1) - Q0 + 1;  // entries the row spans
        // T[2 q] and T[2 q + 1]: the samples at PX + PY = 2 (Q0 + q) and one on.
        alignas(32) std::uint8_t T[PMAX + 2];
        for (int q = 0; q < NQ; ++q) {
            T[2 * q] = EVEN[Q0 + q] > SELF;
            T[2 * q + 1] = ODD[Q0 + q] > SELF;
        }
        std::memcpy(HID, T + (PY & 1), static_cast<std::size_t>(PLEN));
    }
    bool NOW(std::int16_t VX, std::int16_t VY) const { return AT(VX, VY); }
    bool OLD(std::int16_t VX, std::int16_t VY) const { return AT(VX, VY); }
};

// One block of a drawn slice in the works: its part of the slice, the number
// (NUM) of the drawn slice that last claimed it, and for each of its rows
// the number of the drawn slice whose row it is once that row is finished
// (a block's rows are finished in order). Lines of
// its own, so that the threads drawing neighbouring blocks do not disturb
// one another.
struct alignas(64) BLOCKTYP {
    FASTPARTTYP PART;
    std::atomic<int> CLAIM{0};
    std::atomic<int> DONE[ROWSPERJOB] = {};
};

// The place of one drawn slice in the works (drawn slice i in place i mod
// AHEAD): its blocks and the summary of its last row.
struct SLOTTYP {
    BLOCKTYP BLK[BLOCKSMAX];
    FASTROWTYP LAST;
};

// The marks of a picture lie above its base, and every picture has a higher
// base than the one before, so the map need not be cleared between
// pictures: only once the bases run out.
// In the same way the blocks' claims and rows are told apart from those of
// earlier pictures by the slices' numbers, which run on from picture to
// picture.
constexpr int NUMSMAX = 1 << 30;
constexpr int OWNBASESTEP = 512;  // above any PZ + 1
constexpr int OWNBASEMAX = 65535 / OWNBASESTEP * OWNBASESTEP - OWNBASESTEP;

struct PIPEBUFTYP {
    std::vector<std::uint16_t> OWN = std::vector<std::uint16_t>(OWNSIZE);
    int BASE = OWNBASEMAX;  // the last picture's base: the first one clears the map
    // The numbers of the last picture's slices end below this one; the
    // first picture clears the claims and rows.
    int NUMS = NUMSMAX;
    std::unique_ptr<SLOTTYP[]> SLOTS = std::make_unique<SLOTTYP[]>(AHEAD);
};
PIPEBUFTYP& PIPEBUF() {
    static PIPEBUFTYP buf;
    return buf;
}

// One picture's pipeline.
struct PIPETYP {
    PIPETYP(const std::vector<FASTPLANTYP>& plan, PIPEBUFTYP& buf) : PLAN(plan), B(buf) {}
    const std::vector<FASTPLANTYP>& PLAN;
    std::vector<int> DRAWN;  // the plan's entries of the drawn slices, top down
    int NDRAWN = 0;
    int PLEN = 0;
    int NB = 0;    // blocks a slice
    int NH = 0;    // home ranges
    int BASE = 0;  // of the marks in the owner map
    int NUM0 = 0;  // drawn slice i has number NUM0 + i + 1
    PIPEBUFTYP& B;
    std::atomic<int> HOMENO{0};  // the next home range to hand out
    // The drawn slice each home range's thread is at (NDRAWN once done).
    struct alignas(64) CURTYP {
        std::atomic<int> I{0};
    };
    std::unique_ptr<CURTYP[]> CUR;
    std::atomic<int> APPLIED{0};  // drawn slices applied
    std::atomic<bool> STOP{false};
    std::exception_ptr FAILED;  // what the poll threw
};

// Set when the program ends by exit() during a poll: the threads drop their
// blocks, so that the pool can join them.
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

const FASTPLANTYP& PLANOF(const PIPETYP& P, int i) {
    return P.PLAN[static_cast<std::size_t>(P.DRAWN[static_cast<std::size_t>(i)])];
}

// The number of drawn slice i in the blocks' claims and rows.
int NUM(const PIPETYP& P, int i) {
    return P.NUM0 + i + 1;
}

SLOTTYP& SLOT(PIPETYP& P, int i) {
    return P.B.SLOTS[static_cast<std::size_t>(i % AHEAD)];
}

// Whether row PY of drawn slice i is done, or the slice applied already (its
// place may then hold a later slice).
bool ROWDONE(PIPETYP& P, int i, int PY) {
    return SLOT(P, i).BLK[PY / ROWSPERJOB].DONE[PY % ROWSPERJOB].load(std::memory_order_acquire) ==
               NUM(P, i) ||
           P.APPLIED.load(std::memory_order_acquire) > i;
}

// The last row of block k.
int LASTROW(const PIPETYP& P, int k) {
    return std::min(P.PLEN - 1, (k + 1) * ROWSPERJOB - 1);
}

// Claim block k of drawn slice i, which must be in the works (not applied,
// and fewer than AHEAD past the last applied); false when someone has
// claimed it already. The numbers in a place only grow, so a claim that
// comes after the slice was applied and its place reused fails too.
bool CLAIMBLOCK(PIPETYP& P, int i, int k) {
    std::atomic<int>& C = SLOT(P, i).BLK[k].CLAIM;
    int seen = C.load(std::memory_order_relaxed);
    while (seen < NUM(P, i)) {
        if (C.compare_exchange_weak(seen, NUM(P, i), std::memory_order_acq_rel,
                                    std::memory_order_relaxed)) {
            return true;
        }
    }
    return false;
}

void RUNBLOCK(PIPETYP& P, int i, int k);
bool HELP(PIPETYP& P);

// Wait until row PY of drawn slice i is done, drawing its block meanwhile if
// nobody has claimed it; while another thread draws it, HELPING (the
// calling thread) helps the thread furthest behind. False when the drawing
// stops meanwhile.
bool WAITROW(PIPETYP& P, int i, int PY, bool HELPING = false) {
    int spins = 0;
    while (!ROWDONE(P, i, PY)) {
        if (STOPPED(P)) {
            return false;
        }
        const int k = PY / ROWSPERJOB;
        if (CLAIMBLOCK(P, i, k)) {
            RUNBLOCK(P, i, k);
        } else if (!HELPING || !HELP(P)) {
            RELAX(spins);
        }
    }
    return true;
}

// How drawn slice i (i > 0) reads the drawn slice above: that one is D1
// slices up (1 unless below a gap), and row PY reads its rows PY - D1 - 1
// ... PY - D1 + EXTRA (some of them may lie outside the slice).
struct ABOVETYP {
    int D1, EXTRA;
    int LO(int PY) const { return PY - D1 - 1; }
    int HI(int PY) const { return PY - D1 + EXTRA; }
};
ABOVETYP ABOVE(const PIPETYP& P, int i) {
    const FASTPLANTYP& E = PLANOF(P, i);
    return {PLANOF(P, i - 1).IN.PZ - E.IN.PZ, E.PLANE1 ? 2 : 0};
}

// Whether block k of drawn slice i would run without waiting: the rows
// above that its rows read are all done.
bool READY(PIPETYP& P, int i, int k) {
    if (i == 0) {
        return true;
    }
    const ABOVETYP A = ABOVE(P, i);
    const int LO = std::max(A.LO(k * ROWSPERJOB), 0);
    const int HI = std::min(A.HI(LASTROW(P, k)), P.PLEN - 1);
    for (int PY = HI; PY >= LO; PY = PY / ROWSPERJOB * ROWSPERJOB - 1) {
        if (!ROWDONE(P, i - 1, PY)) {
            return false;
        }
    }
    return true;
}

// Wait until rows LO ... HI of drawn slice i (those of them that exist) are
// done: the last of them in each block, the others being done before it.
bool WAITROWS(PIPETYP& P, int i, int LO, int HI) {
    LO = std::max(LO, 0);
    for (int PY = std::min(HI, P.PLEN - 1); PY >= LO; PY = PY / ROWSPERJOB * ROWSPERJOB - 1) {
        if (!WAITROW(P, i, PY)) {
            return false;
        }
    }
    return true;
}

// Draw block k of drawn slice i, claimed by this thread: each row as soon
// as the rows of the drawn slice above that it reads are done, its points
// marked in the owner map. Gives up when the drawing stops meanwhile.
void RUNBLOCK(PIPETYP& P, int i, int k) {
    const FASTPLANTYP& E = PLANOF(P, i);
    const SLICEINTYP& IN = E.IN;
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    SLOTTYP& SL = SLOT(P, i);
    BLOCKTYP& BL = SL.BLK[k];
    FASTPARTTYP& BO = BL.PART;
    BO.PLOTS.clear();
    BO.ST = SWEEPSTATSTYP{};
    BO.LASTPLOTROW = -1;
    const auto SELF = static_cast<std::uint16_t>(P.BASE + IN.PZ + 1);
    const OWNCOVTYP COV{P.B.OWN.data(), SELF};
    const ABOVETYP A = i > 0 ? ABOVE(P, i) : ABOVETYP{0, 0};  // the top slice waits for none
    const int END = std::min<int>(PLEN, (k + 1) * ROWSPERJOB);
    for (int PY = k * ROWSPERJOB; PY < END; ++PY) {
        if (i > 0 && !WAITROWS(P, i - 1, A.LO(PY), A.HI(PY))) {
            return;
        }
        FASTPLOTTYP PLOTS[PMAX];
        FASTROWTYP R;
        FASTROW(IN, E.PLANE1, COV, static_cast<std::int16_t>(PY), R, PLOTS);
        for (int q = 0; q < R.NPLOTS; ++q) {
            const FASTPLOTTYP& Q = PLOTS[q];
            std::atomic_ref<std::uint16_t>(P.B.OWN[static_cast<std::size_t>(OWNIDX(Q.VX, Q.VY))])
                .store(SELF, std::memory_order_relaxed);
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
        BL.DONE[PY % ROWSPERJOB].store(NUM(P, i), std::memory_order_release);
    }
}

// Put drawn slice i to the map and the screen and take its counts and
// registers, as FASTSLICEON does with a slice. Its place is free then for
// the drawn slice AHEAD further down.
void APPLYSLICE(PIPETYP& P, int i, SWEEPTYP& S, AHIDETYP& AHIDE, SWEEPSTATSTYP& STATS) {
    const SLICEINTYP& IN = PLANOF(P, i).IN;
    SLOTTYP& SL = SLOT(P, i);
    SWEEPSTATSTYP ST;
    ST.samples =
        static_cast<std::uint64_t>(IN.LAYOUT.PLEN) * static_cast<std::uint64_t>(IN.LAYOUT.PLEN);
    std::int16_t COLNEW = S.COLNEW;
    for (int b = 0; b < P.NB; ++b) {
        const FASTPARTTYP& BO = SL.BLK[b].PART;
        PLOTPART(BO, IN.LAYOUT, AHIDE);
        ST += BO.ST;
        if (BO.LASTPLOTROW >= 0) {
            COLNEW = BO.COLNEW;  // blocks in row order: the last one that plotted wins
        }
    }
    SLICEREGS(SL.LAST, COLNEW, S);
    STATS += ST;
    P.APPLIED.store(i + 1, std::memory_order_release);
}

// The calling thread: the slices in order, each drawn slice applied as soon
// as its blocks are done (drawing those nobody has claimed yet itself, and
// helping meanwhile), each slice followed by the poll.
void APPLYALL(PIPETYP& P, SWEEPTYP& S, AHIDETYP& AHIDE, SWEEPSTATSTYP& STATS,
              const std::function<bool()>& POLL) {
    int i = 0;
    for (const FASTPLANTYP& E : P.PLAN) {
        if (!E.DRAWN) {
            S.PLANE1 = true;
        } else {
            // The slice above is applied, so these blocks wait for nothing
            // but the threads drawing them.
            bool ALLDONE = true;
            for (int k = P.NB - 1; k >= 0 && ALLDONE; --k) {
                ALLDONE = WAITROW(P, i, LASTROW(P, k), true);
            }
            if (!ALLDONE) {
                break;  // the program is ending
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

// The blocks of home range h: K0 ... K1 - 1.
void HOMEOF(const PIPETYP& P, int h, int& K0, int& K1) {
    K0 = h * P.NB / P.NH;
    K1 = (h + 1) * P.NB / P.NH;
}

// Help the thread that is furthest behind, when this one has nothing to do
// (its own work is AHEAD slices ahead or done, or it waits for a block that
// another thread draws): draw a block of that thread's range that it has not
// come to yet. In its current slice those are the top ones, which it comes
// to last; in the slices after, the bottom ones first, whose rows above it
// does first. A thread that has not started yet (the pool's threads wake one
// by one) is at slice 0 and loses the blocks of as many slices as the others
// can take. False when there is none to take.
bool HELP(PIPETYP& P) {
    int h = -1;
    int CUR = P.NDRAWN;
    for (int g = 0; g < P.NH; ++g) {
        const int c = P.CUR[static_cast<std::size_t>(g)].I.load(std::memory_order_relaxed);
        if (c < CUR) {
            h = g;
            CUR = c;
        }
    }
    if (h < 0) {
        return false;
    }
    int K0 = 0, K1 = 0;
    HOMEOF(P, h, K0, K1);
    // Only slices in the works: the place of one further down may still hold
    // an earlier slice.
    const int END = std::min(P.NDRAWN, P.APPLIED.load(std::memory_order_acquire) + AHEAD);
    for (int i = CUR; i < END; ++i) {
        for (int n = 0; n < K1 - K0; ++n) {
            const int k = i == CUR ? K0 + n : K1 - 1 - n;
            // Only a block that can run at once: one that would wait would
            // hold up whoever comes to it next.
            if (SLOT(P, i).BLK[k].CLAIM.load(std::memory_order_relaxed) < NUM(P, i) &&
                READY(P, i, k) && CLAIMBLOCK(P, i, k)) {
                RUNBLOCK(P, i, k);
                return true;
            }
        }
    }
    return false;
}

// A thread of the pool: its home range of blocks of every drawn slice, top
// down and bottom up, no further than AHEAD slices past the last one
// applied; then help until the drawing ends. A thread keeps its job until
// then, so that the calling thread, which applies the slices, always finds
// one of the jobs left for it.
void WORKBLOCKS(PIPETYP& P) {
    const int h = P.HOMENO.fetch_add(1, std::memory_order_relaxed);
    int spins = 0;
    const auto IDLE = [&] {
        if (!HELP(P)) {
            RELAX(spins);
        }
    };
    if (h < P.NH) {
        int K0 = 0, K1 = 0;
        HOMEOF(P, h, K0, K1);
        std::atomic<int>& CUR = P.CUR[static_cast<std::size_t>(h)].I;
        for (int i = 0; i < P.NDRAWN && !STOPPED(P); ++i) {
            CUR.store(i, std::memory_order_relaxed);
            while (i >= P.APPLIED.load(std::memory_order_acquire) + AHEAD && !STOPPED(P)) {
                IDLE();
            }
            for (int k = K1 - 1; k >= K0 && !STOPPED(P); --k) {
                if (CLAIMBLOCK(P, i, k)) {
                    RUNBLOCK(P, i, k);
                }
            }
        }
        CUR.store(P.NDRAWN, std::memory_order_relaxed);
    }
    while (!STOPPED(P)) {
        IDLE();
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
    P.NDRAWN = static_cast<int>(P.DRAWN.size());
    P.NB = (PLEN + ROWSPERJOB - 1) / ROWSPERJOB;
    THREADS = std::max(1, THREADS);
    // Every thread but the calling one has a home range of a block or more.
    P.NH = std::min(THREADS - 1, P.NB);
    P.CUR = std::make_unique<PIPETYP::CURTYP[]>(static_cast<std::size_t>(std::max(1, P.NH)));
    if (B.BASE >= OWNBASEMAX) {
        std::fill(B.OWN.begin(), B.OWN.end(), std::uint16_t{0});
        B.BASE = 0;
    }
    B.BASE += OWNBASESTEP;
    P.BASE = B.BASE;
    if (B.NUMS >= NUMSMAX) {
        for (int s = 0; s < AHEAD; ++s) {
            SLOTTYP& SL = B.SLOTS[static_cast<std::size_t>(s)];
            for (BLOCKTYP& BL : SL.BLK) {
                BL.CLAIM.store(0, std::memory_order_relaxed);
                for (std::atomic<int>& D : BL.DONE) {
                    D.store(0, std::memory_order_relaxed);
                }
            }
        }
        B.NUMS = 0;
    }
    P.NUM0 = B.NUMS;
    B.NUMS += P.NDRAWN;
    if (THREADS > 1) {
        // The pool exists before the handler that lets its threads go is
        // registered, so that exit() runs the handler before it joins them.
        static const bool HANDLER = [THREADS] {
            POOLRUN(THREADS, 2, [](int, int) {});
            return std::atexit([] { QUITTING.store(true, std::memory_order_relaxed); }) == 0;
        }();
        (void)HANDLER;
    }
    bool APPLYING = false;  // the calling thread has taken the applying part
    POOLRUN(THREADS, THREADS, [&](int, int w) {
        if (w == 0 && !APPLYING) {
            APPLYING = true;
            APPLYALL(P, S, AHIDE, STATS, POLL);
        } else {
            WORKBLOCKS(P);
        }
    });
    if (P.FAILED) {
        std::rethrow_exception(P.FAILED);
    }
}
