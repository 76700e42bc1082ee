// The wave sweep: the whole sweep as a wavefront of rows.
//
// What a row reads of the slices above. Sample (PX, PY, PZ) lies on the
// view position of samples (PX + d, PY - d, PZ + d); its edge probe on that
// of (PX - 1 + m, PY - m, PZ - 1 + m), m >= 2; and the probes one and two
// rows up, asked only below a skipped slice (PLANE1), on those of
// (PX + d, PY + 1 - d, PZ + d) and (PX - 1 + d, PY + 2 - d, PZ + d), d >= 1.
// So of a drawn slice d slices up, row PY of a slice reads rows PY - d - 1
// and PY - d, and below a gap also PY - d + 1 and PY - d + 2. Row PY waits
// for just those rows of the drawn slice right above (d1 slices up), and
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
// calling thread strictly slice by slice, each slice followed by the
// caller's callback; when that stops the drawing (or throws), what the
// slices below have done is dropped (the coverage map and the canvas only
// ever see applied slices).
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
// draws blocks that the thread furthest behind has not come to (work
// stealing). A thread that finds nothing to do for a while sleeps until the
// calling thread applies the next slice: a drawing paused in its callback
// (the picture cycle's poll, while the user pauses it), which applies
// nothing for as long as that lasts, leaves the cores alone.

#include "render/fast/wave_sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/check.h"
#include "common/consts.h"
#include "common/relaxed.h"
#include "platform/cores.h"
#include "render/fast/first_hits.h"
#include "render/fast/pool.h"
#include "render/fast/row.h"
#include "render/fast/vec16.h"
#include "volume/hide.h"

using namespace fast;

namespace {

constexpr int kRowsPerJob = 4;  // rows of a block
constexpr int kBlocksMax = (PMAX + kRowsPerJob - 1) / kRowsPerJob;
constexpr int kAhead = 16;  // drawn slices in the works at most, the next applied among them
// How long a thread with nothing to do keeps looking before it sleeps: far
// longer than the calling thread takes between slices, and longer than the
// window back end's poll takes to present the progress.
constexpr auto kIdleFor = std::chrono::milliseconds(1);

// The coverage a row of the wave reads: a position is covered when a
// slice above PZ plotted it, as the owner map tells.
struct OwnerCoverage {
    std::uint16_t* own;
    std::uint16_t self;  // the mark of this slice: the picture's base + PZ + 1
    // A probe: a slice below may be writing the entry at that moment, so it
    // is read as an atomic.
    bool at(std::int16_t VX, std::int16_t VY) const {
        return relaxed_load(own[own_idx(VX, VY)]) > self;
    }
    // The row's own positions. The samples at even PX - PY lie on line
    // 2 (PY + PZ), those at odd PX - PY on the next, each at entry
    // (PX + PY) div 2: two runs of entries. Only the samples below on them,
    // (PX - j, PY + j, PZ - j), write them, and those start after this row
    // is done (the wave), so they are read as plain memory, many at once.
    void row(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, std::uint8_t* hid) const {
        const std::uint16_t* even = own + (2 * (PY + PZ) + kOwnLine0) * 256;
        const std::uint16_t* odd = even + 256;
        const int q0 = PY >> 1;                          // the first entry
        const int nq = ((PY + PLEN - 1) >> 1) - q0 + 1;  // entries the row spans
        // T[2 q] and T[2 q + 1]: the samples at PX + PY = 2 (q0 + q) and one on.
        alignas(32) std::uint8_t t[PMAX + 2];
        // Eight entries of each line at a time, their flags interleaved (the
        // compilers' own vectors of the loop below scatter the bytes one by
        // one in the page); the rest one by one.
        using Marks = std::uint16_t __attribute__((vector_size(16)));
        const Marks above = Marks{} + self;
        int q = 0;
        for (; q + 8 <= nq; q += 8) {
            Marks e, o;
            std::memcpy(&e, even + q0 + q, sizeof e);
            std::memcpy(&o, odd + q0 + q, sizeof o);
            const vec16::Vec8 de = e > above, d_o = o > above;
            const vec16::Bytes b =
                vec16::pack(__builtin_shufflevector(de, d_o, 0, 8, 1, 9, 2, 10, 3, 11),
                            __builtin_shufflevector(de, d_o, 4, 12, 5, 13, 6, 14, 7, 15)) &
                1;
            std::memcpy(t + 2 * q, &b, sizeof b);
        }
        for (; q < nq; ++q) {
            t[2 * q] = even[q0 + q] > self;
            t[2 * q + 1] = odd[q0 + q] > self;
        }
        std::memcpy(hid, t + (PY & 1), static_cast<std::size_t>(PLEN));
    }
    bool now(std::int16_t VX, std::int16_t VY) const { return at(VX, VY); }
    bool old(std::int16_t VX, std::int16_t VY) const { return at(VX, VY); }
};

// One block of a drawn slice in the works: its part of the slice, the number
// (num) of the drawn slice that last claimed it, and for each of its rows
// the number of the drawn slice whose row it is once that row is finished
// (a block's rows are finished in order). Lines of
// its own, so that the threads drawing neighbouring blocks do not disturb
// one another.
struct alignas(64) Block {
    FastPart part;
    std::atomic<int> claim{0};
    std::atomic<int> done[kRowsPerJob] = {};
    // Threads sleeping on one of done until it changes (kSleepOnWords).
    std::atomic<int> sleepers{0};
};

// The place of one drawn slice in the works (drawn slice i in place i mod
// kAhead): its blocks and the summary of its last row.
struct Slot {
    Block blk[kBlocksMax];
    FastRow last;
};

// The marks of a picture lie above its base, and every picture has a higher
// base than the one before, so the map need not be cleared between
// pictures: only once the bases run out.
// In the same way the blocks' claims and rows are told apart from those of
// earlier pictures by the slices' numbers, which run on from picture to
// picture.
constexpr int kNumsMax = 1 << 30;
constexpr int kOwnBaseStep = 512;  // above any PZ + 1
constexpr int kOwnBaseMax = 65535 / kOwnBaseStep * kOwnBaseStep - kOwnBaseStep;

}  // namespace

struct WaveMemory::Buffer {
    std::vector<std::uint16_t> own = std::vector<std::uint16_t>(kOwnSize);
    // The count of the sample plotted at each position (where own is this
    // picture's), for the first hits.
    std::vector<std::int32_t> cnt = std::vector<std::int32_t>(kOwnSize);
    int base = kOwnBaseMax;  // the last picture's base: the first one clears the map
    // The numbers of the last picture's slices end below this one; the
    // first picture clears the claims and rows.
    int nums = kNumsMax;
    std::unique_ptr<Slot[]> slots = std::make_unique<Slot[]>(kAhead);
    // Moved on whenever the calling thread applies a slice, when a drawing
    // ends: what sleeping threads wait for.
    std::atomic<std::uint32_t> turn{0};
};

WaveMemory::WaveMemory() = default;
WaveMemory::~WaveMemory() = default;

WaveMemory::Buffer& WaveMemory::buffer() {
    if (!buf_) {
        buf_ = std::make_unique<Buffer>();
    }
    return *buf_;
}

namespace {

using WaveBuffer = WaveMemory::Buffer;

// One picture's wave.
struct Wave {
    Wave(const std::vector<SlicePlan>& plan, WaveBuffer& buf) : plan(plan), buf(buf) {}
    const std::vector<SlicePlan>& plan;
    std::vector<int> drawn;  // the plan's entries of the drawn slices, top down
    int n_drawn = 0;
    int PLEN = 0;
    int nb = 0;    // blocks a slice
    int nh = 0;    // home ranges
    int base = 0;  // of the marks in the owner map
    int num0 = 0;  // drawn slice i has number num0 + i + 1
    WaveBuffer& buf;
    std::atomic<int> home_no{0};  // the next home range to hand out
    // The drawn slice each home range's thread is at (n_drawn once done).
    struct alignas(64) Cur {
        std::atomic<int> slice{0};
    };
    std::unique_ptr<Cur[]> cur;
    std::atomic<int> applied{0};  // drawn slices applied
    std::atomic<bool> stop{false};
    CountTable* counts = nullptr;  // where the rows take counts from, if anywhere
    PriorRows prior;               // what the drawing before tells the rows
    int lowest_pz = 0;             // the lowest slice ended so far (PLEN: none)
};

bool stopped(const Wave& w) {
    return w.stop.load(std::memory_order_relaxed);
}

// Wake the threads that sleep until the next turn; what they wait for is
// stored before.
void next_turn(WaveBuffer& buf) {
    buf.turn.fetch_add(1, std::memory_order_release);
    buf.turn.notify_all();
    if (kSleepOnWords) {
        wake_on(&buf.turn);
    }
}

void relax(int& spins) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (++spins % 64 == 0) {
        yield_core();
    }
}

const SlicePlan& plan_of(const Wave& w, int i) {
    return w.plan[static_cast<std::size_t>(w.drawn[static_cast<std::size_t>(i)])];
}

// The number of drawn slice i in the blocks' claims and rows.
int num(const Wave& w, int i) {
    return w.num0 + i + 1;
}

Slot& slot(Wave& w, int i) {
    return w.buf.slots[static_cast<std::size_t>(i % kAhead)];
}

// Whether row PY of drawn slice i is done, or the slice applied already (its
// place may then hold a later slice).
bool row_done(Wave& w, int i, int PY) {
    return slot(w, i).blk[PY / kRowsPerJob].done[PY % kRowsPerJob].load(
               std::memory_order_acquire) == num(w, i) ||
           w.applied.load(std::memory_order_acquire) > i;
}

// The last row of block k.
int last_row(const Wave& w, int k) {
    return std::min(w.PLEN - 1, (k + 1) * kRowsPerJob - 1);
}

// Claim block k of drawn slice i, which must be in the works (not applied,
// and fewer than kAhead past the last applied); false when someone has
// claimed it already. The numbers in a place only grow, so a claim that
// comes after the slice was applied and its place reused fails too.
bool claim_block(Wave& w, int i, int k) {
    std::atomic<int>& c = slot(w, i).blk[k].claim;
    int seen = c.load(std::memory_order_relaxed);
    while (seen < num(w, i)) {
        if (c.compare_exchange_weak(seen, num(w, i), std::memory_order_acq_rel,
                                    std::memory_order_relaxed)) {
            return true;
        }
    }
    return false;
}

void run_block(Wave& w, int i, int k);
bool help(Wave& w);

// A worker waiting for row PY of drawn slice i, with kSleepOnWords: after a
// while of spinning it sleeps on the row until the thread drawing it says
// it is done (run_block), or 100 us pass (the slice may be applied, or the
// drawing stopped, meanwhile). It counts itself among the block's sleepers
// before the sleep looks at the row again, so that a row finished meanwhile
// either wakes it or keeps it from sleeping.
void sleep_on_row(Wave& w, int i, int PY, int& spins) {
    if (++spins % 64 != 0) {
        return;
    }
    Block& b = slot(w, i).blk[PY / kRowsPerJob];
    std::atomic<int>& row = b.done[PY % kRowsPerJob];
    const int seen = row.load(std::memory_order_seq_cst);
    if (seen != num(w, i)) {
        b.sleepers.fetch_add(1, std::memory_order_seq_cst);
        sleep_on(&row, static_cast<std::uint32_t>(seen), 100);
        b.sleepers.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Wait until row PY of drawn slice i is done, drawing its block meanwhile if
// nobody has claimed it; while another thread draws it, helping (the
// calling thread) helps the thread furthest behind. False when the drawing
// stops meanwhile.
bool wait_row(Wave& w, int i, int PY, bool helping = false) {
    int spins = 0;
    while (!row_done(w, i, PY)) {
        if (stopped(w)) {
            return false;
        }
        const int k = PY / kRowsPerJob;
        if (claim_block(w, i, k)) {
            run_block(w, i, k);
        } else if (helping) {
            if (!help(w)) {
                relax(spins);
            }
        } else if (kSleepOnWords) {
            sleep_on_row(w, i, PY, spins);
        } else {
            relax(spins);
        }
    }
    return true;
}

// How drawn slice i (i > 0) reads the drawn slice above: that one is d1
// slices up (1 unless below a gap), and row PY reads its rows PY - d1 - 1
// ... PY - d1 + extra (some of them may lie outside the slice).
struct Above {
    int d1, extra;
    int lo(int PY) const { return PY - d1 - 1; }
    int hi(int PY) const { return PY - d1 + extra; }
};
Above above(const Wave& w, int i) {
    const SlicePlan& e = plan_of(w, i);
    return {plan_of(w, i - 1).in.PZ - e.in.PZ, e.PLANE1 ? 2 : 0};
}

// Whether block k of drawn slice i would run without waiting: the rows
// above that its rows read are all done.
bool ready(Wave& w, int i, int k) {
    if (i == 0) {
        return true;
    }
    const Above a = above(w, i);
    const int lo = std::max(a.lo(k * kRowsPerJob), 0);
    const int hi = std::min(a.hi(last_row(w, k)), w.PLEN - 1);
    for (int PY = hi; PY >= lo; PY = PY / kRowsPerJob * kRowsPerJob - 1) {
        if (!row_done(w, i - 1, PY)) {
            return false;
        }
    }
    return true;
}

// Wait until rows lo ... hi of drawn slice i (those of them that exist) are
// done: the last of them in each block, the others being done before it.
bool wait_rows(Wave& w, int i, int lo, int hi) {
    lo = std::max(lo, 0);
    for (int PY = std::min(hi, w.PLEN - 1); PY >= lo; PY = PY / kRowsPerJob * kRowsPerJob - 1) {
        if (!wait_row(w, i, PY)) {
            return false;
        }
    }
    return true;
}

// Draw block k of drawn slice i, claimed by this thread: each row as soon
// as the rows of the drawn slice above that it reads are done, its points
// marked in the owner map. Gives up when the drawing stops meanwhile.
void run_block(Wave& w, int i, int k) {
    const SlicePlan& e = plan_of(w, i);
    const SliceIn& in = e.in;
    const std::int16_t PLEN = in.layout.PLEN;
    Slot& sl = slot(w, i);
    Block& block = sl.blk[k];
    FastPart& bo = block.part;
    bo.plots.clear();
    bo.st = SweepStats{};
    bo.last_plot_row = -1;
    const auto self = static_cast<std::uint16_t>(w.base + in.PZ + 1);
    const OwnerCoverage cov{w.buf.own.data(), self};
    const Above a = i > 0 ? above(w, i) : Above{0, 0};  // the top slice waits for none
    const int end = std::min<int>(PLEN, (k + 1) * kRowsPerJob);
    for (int PY = k * kRowsPerJob; PY < end; ++PY) {
        if (i > 0 && !wait_rows(w, i - 1, a.lo(PY), a.hi(PY))) {
            return;
        }
        FastPlot plots[PMAX];
        FastRow r;
        fast_row(in, e.PLANE1, cov, static_cast<std::int16_t>(PY), r, plots, w.counts, w.prior);
        for (int q = 0; q < r.n_plots; ++q) {
            const FastPlot& pt = plots[q];
            const auto at = static_cast<std::size_t>(own_idx(pt.VX, pt.VY));
            C3_ASSERT(relaxed_load(w.buf.own[at]) <= w.base,
                      "every view position is plotted once at most");
            relaxed_store(w.buf.own[at], self);
            w.buf.cnt[at] = pt.it;
        }
        bo.plots.insert(bo.plots.end(), plots, plots + r.n_plots);
        bo.st += r.st;
        if (r.col_set) {
            bo.last_plot_row = PY;
            bo.COLNEW = r.COLNEW;
        }
        if (PY == PLEN - 1) {
            sl.last = r;
        }
        // Stored before the sleepers are looked at (sleep_on_row).
        block.done[PY % kRowsPerJob].store(
            num(w, i), kSleepOnWords ? std::memory_order_seq_cst : std::memory_order_release);
        if (kSleepOnWords && block.sleepers.load(std::memory_order_seq_cst) != 0) {
            wake_on(&block.done[PY % kRowsPerJob]);
        }
    }
}

// Put drawn slice i to the map and the canvas and take its counts and
// registers, as fast_slice_on does with a slice. Its place is free then for
// the drawn slice kAhead further down.
SweepStats apply_slice(Wave& w, int i, const SweepTarget& to) {
    const SliceIn& in = plan_of(w, i).in;
    Slot& sl = slot(w, i);
    SweepStats st;
    st.samples =
        static_cast<std::uint64_t>(in.layout.PLEN) * static_cast<std::uint64_t>(in.layout.PLEN);
    std::int16_t COLNEW = to.regs.COLNEW;
    for (int k = 0; k < w.nb; ++k) {
        const FastPart& bo = sl.blk[k].part;
        plot_part(bo, in.layout, to.canvas, to.AHIDE);
        st += bo.st;
        if (bo.last_plot_row >= 0) {
            COLNEW = bo.COLNEW;  // blocks in row order: the last one that plotted wins
        }
    }
    canvas_touch(to.canvas);
    slice_registers(sl.last, COLNEW, to.regs);
    w.applied.store(i + 1, std::memory_order_release);
    next_turn(w.buf);
    return st;
}

// The calling thread: the slices in order, each drawn slice applied as soon
// as its blocks are done (drawing those nobody has claimed yet itself, and
// helping meanwhile), each slice followed by the caller's callback.
SweepStats apply_all(Wave& w, const SweepTarget& to, const SliceCallback& after_slice) {
    // However the calling thread leaves, at the end, on a Stop or by the
    // callback's exception (the program ending), the others let go.
    struct StopAll {
        Wave& w;
        ~StopAll() {
            w.stop.store(true, std::memory_order_relaxed);
            next_turn(w.buf);
        }
    } stop_all{w};
    int i = 0;
    SliceReport r;
    r.AHIDE = &to.AHIDE;
    for (const SlicePlan& e : w.plan) {
        r.PZ = e.in.PZ;
        r.drawn = e.drawn;
        r.slice = SweepStats{};
        if (!e.drawn) {
            to.regs.PLANE1 = true;
        } else {
            // The slice above is applied, so these blocks wait for nothing
            // but the threads drawing them. From the top down: the other
            // threads draw their ranges from the bottom up, and the blocks
            // this thread claims on the way are those they come to last
            // (docs/speed.md, "What the view before saw").
            for (int k = 0; k < w.nb; ++k) {
                wait_row(w, i, last_row(w, k), true);
            }
            r.slice = apply_slice(w, i, to);
            to.regs.PLANE1 = false;
            r.total += r.slice;
            ++i;
        }
        ++r.slices;
        r.drawn_slices = i;
        w.lowest_pz = e.in.PZ;
        if (after_slice && after_slice(r) == SliceNext::Stop) {
            break;
        }
    }
    return r.total;
}

// The blocks of home range h: k0 ... k1 - 1.
void home_of(const Wave& w, int h, int& k0, int& k1) {
    k0 = h * w.nb / w.nh;
    k1 = (h + 1) * w.nb / w.nh;
}

// Help the thread that is furthest behind, when this one has nothing to do
// (its own work is kAhead slices ahead or done, or it waits for a block that
// another thread draws): draw a block of that thread's range that it has not
// come to yet. In its current slice those are the top ones, which it comes
// to last; in the slices after, the bottom ones first, whose rows above it
// does first. A thread that has not started yet (the pool's threads wake one
// by one) is at slice 0 and loses the blocks of as many slices as the others
// can take. False when there is none to take.
bool help(Wave& w) {
    int h = -1;
    int cur = w.n_drawn;
    for (int g = 0; g < w.nh; ++g) {
        const int c = w.cur[static_cast<std::size_t>(g)].slice.load(std::memory_order_relaxed);
        if (c < cur) {
            h = g;
            cur = c;
        }
    }
    if (h < 0) {
        return false;
    }
    int k0 = 0, k1 = 0;
    home_of(w, h, k0, k1);
    // Only slices in the works: the place of one further down may still hold
    // an earlier slice.
    const int end = std::min(w.n_drawn, w.applied.load(std::memory_order_acquire) + kAhead);
    for (int i = cur; i < end; ++i) {
        for (int n = 0; n < k1 - k0; ++n) {
            const int k = i == cur ? k0 + n : k1 - 1 - n;
            // Only a block that can run at once: one that would wait would
            // hold up whoever comes to it next.
            if (slot(w, i).blk[k].claim.load(std::memory_order_relaxed) < num(w, i) &&
                ready(w, i, k) && claim_block(w, i, k)) {
                run_block(w, i, k);
                return true;
            }
        }
    }
    return false;
}

// While waiting() holds and the drawing goes on: help (help), and after
// kIdleFor of finding nothing, sleep until the next turn.
template <class WaitingFn>
void idle_while(Wave& w, WaitingFn&& waiting) {
    using Clock = std::chrono::steady_clock;
    int spins = 0;
    bool idle = false;  // found nothing since idle_since, turn read then
    Clock::time_point idle_since;
    std::uint32_t turn = 0;
    while (waiting() && !stopped(w)) {
        if (help(w)) {
            idle = false;
        } else if (!idle) {
            // Read before waiting() is asked again: a turn that gives it
            // reason to change comes after, and then the sleep is not begun.
            idle = true;
            idle_since = Clock::now();
            turn = w.buf.turn.load(std::memory_order_acquire);
        } else if (Clock::now() - idle_since < kIdleFor) {
            if (!kSleepOnWords) {
                relax(spins);
            } else if (++spins % 64 == 0) {
                // Until the next slice is applied, or 50 us pass: help may
                // find a block meanwhile.
                sleep_on(&w.buf.turn, turn, 50);
            }
        } else {
            w.buf.turn.wait(turn, std::memory_order_acquire);
            idle = false;
        }
    }
}

// A thread of the pool: its home range of blocks of every drawn slice, top
// down and bottom up, no further than kAhead slices past the last one
// applied; then help until the drawing ends. A thread without a home range
// (more threads than a slice has blocks) has nothing of its own to draw and
// leaves at once.
void work_blocks(Wave& w) {
    const int h = w.home_no.fetch_add(1, std::memory_order_relaxed);
    if (h >= w.nh) {
        return;
    }
    int k0 = 0, k1 = 0;
    home_of(w, h, k0, k1);
    std::atomic<int>& cur = w.cur[static_cast<std::size_t>(h)].slice;
    for (int i = 0; i < w.n_drawn && !stopped(w); ++i) {
        cur.store(i, std::memory_order_relaxed);
        idle_while(w, [&] { return i >= w.applied.load(std::memory_order_acquire) + kAhead; });
        for (int k = k1 - 1; k >= k0 && !stopped(w); --k) {
            if (claim_block(w, i, k)) {
                run_block(w, i, k);
            }
        }
    }
    cur.store(w.n_drawn, std::memory_order_relaxed);
    idle_while(w, [] { return true; });
}

}  // namespace

SweepStats wave_sweep(const WaveTools& tools, const std::vector<SlicePlan>& plan,
                      const SweepTarget& to, const SliceCallback& after_slice) {
    WaveBuffer& buf = tools.memory.buffer();
    Wave w(plan, buf);
    w.counts = tools.counts;
    for (std::size_t e = 0; e < plan.size(); ++e) {
        if (plan[e].drawn) {
            w.drawn.push_back(static_cast<int>(e));
        }
    }
    const int PLEN = plan.empty() ? 0 : plan.front().in.layout.PLEN;
    C3_ASSERT(PLEN <= PMAX, "the wave sweeps a cube of PMAX samples a side at most");
    w.PLEN = PLEN;
    w.lowest_pz = PLEN;
    if (tools.first_hits != nullptr) {
        w.prior = prior_rows(plan, tools.first_hits);
    }
    if (tools.counts != nullptr) {
        tools.counts->begin_drawing(w.prior.own != nullptr);
    }
    w.n_drawn = static_cast<int>(w.drawn.size());
    w.nb = (PLEN + kRowsPerJob - 1) / kRowsPerJob;
    const int threads = std::max(1, tools.threads);
    // Every thread but the calling one has a home range of a block or more.
    w.nh = std::min(threads - 1, w.nb);
    w.cur = std::make_unique<Wave::Cur[]>(static_cast<std::size_t>(std::max(1, w.nh)));
    if (buf.base >= kOwnBaseMax) {
        std::fill(buf.own.begin(), buf.own.end(), std::uint16_t{0});
        buf.base = 0;
    }
    buf.base += kOwnBaseStep;
    w.base = buf.base;
    if (buf.nums >= kNumsMax) {
        for (int s = 0; s < kAhead; ++s) {
            Slot& sl = buf.slots[static_cast<std::size_t>(s)];
            for (Block& block : sl.blk) {
                block.claim.store(0, std::memory_order_relaxed);
                for (std::atomic<int>& d : block.done) {
                    d.store(0, std::memory_order_relaxed);
                }
            }
        }
        buf.nums = 0;
    }
    w.num0 = buf.nums;
    buf.nums += w.n_drawn;
    // The calling thread applies the slices, each of the others draws: a
    // job for every thread, so that no job waits for one that nobody runs.
    SweepStats stats;
    tools.pool.run_each(threads, [&](int job) {
        if (job == 0) {
            stats = apply_all(w, to, after_slice);
        } else {
            work_blocks(w);
        }
    });
    if (tools.counts != nullptr) {
        // The known samples say nothing of how long their orbits are.
        tools.counts->end_drawing(stats.tested - stats.known, stats.iterations);
    }
    if (tools.first_hits != nullptr) {
        keep_first_hits(*tools.first_hits, buf.own.data(), buf.cnt.data(), w.base, plan,
                        w.lowest_pz);
    }
    return stats;
}
