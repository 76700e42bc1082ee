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
// Who draws what: the rows of every slice are cut into blocks of four, and
// the blocks into lanes, one for every thread but the calling one; the
// threads take the blocks from this shared supply. A block is taken only
// when it can run to its end without waiting (the rows above that it reads
// are done), so a thread that the system puts aside delays only the block
// it holds (and the few below it that read its rows): the others take
// blocks elsewhere in the wave meanwhile, up to kAhead slices below the one
// being applied.
//
// A thread takes the blocks of its own lane from the bottom up, slice
// after slice, as long as they can run. A line of sight goes one row down
// with every slice down, so what a row reads of the owner map was mostly
// written by the same thread a slice before and stays in its core's cache;
// and drawing its lane bottom up, a thread needs its upper neighbour's rows
// of the slice above only for its top block, which were that neighbour's
// first. When its own next block cannot run, a thread takes the top block
// of any lane that can, the highest slice first (the calling thread, which
// has no lane, only does that): so the blocks of a lane whose thread is
// away, or slow, go to the others from the top, and the slowest thread
// holds up nobody. A thread that finds no block for a while sleeps until a
// block is done or a slice applied: a drawing paused in its callback (the
// picture cycle's poll, while the user pauses it), which applies nothing
// for as long as that lasts, leaves the cores alone.
//
// A poster's cube (up to fast::kRowMax samples a side) is drawn the same
// way, with an owner map and blocks sized for it.

#include "render/fast/wave_sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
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
// Drawn slices in the works at most, the next one to apply among them: as
// many as a thread put aside by the system for a while (some milliseconds
// on a busy machine) leaves the others to draw meanwhile.
constexpr int kAhead = 64;
// How long a thread that finds no block keeps looking before it sleeps:
// longer than a block of the light pictures takes, far shorter than the
// system takes to put a thread aside.
constexpr auto kLookFor = std::chrono::microseconds(30);
// How long the pool's threads keep to their cores in a drawing: longer than
// the built-in pictures take on every core, and short beside a heavy
// picture (WorkerPool::let_go_of_core).
constexpr auto kKeptFor = std::chrono::milliseconds(10);

// Where the owner map keeps view position (VX, VY): line VX - 2 VY +
// line0, entry VX div 2. For the program's cubes the first hits' layout
// (render/fast/first_hits.h); a poster's has as many lines and entries as
// its cube needs, with lines to spare for the probes.
struct OwnLayout {
    int stride = 256;  // entries of a line
    int line0 = kOwnLine0;
    int lines = kOwnLines;
    std::size_t size() const {
        return static_cast<std::size_t>(stride) * static_cast<std::size_t>(lines);
    }
    bool operator==(const OwnLayout&) const = default;
};

OwnLayout own_layout(int PLEN) {
    if (PLEN <= PMAX) {
        return {};
    }
    // The samples lie on lines 0 ... 4 PLEN - 3, the probes two lines
    // below and four above.
    return {PLEN, 12, 4 * PLEN + 24};
}

// The coverage a row of the wave reads: a position is covered when a
// slice above PZ plotted it, as the owner map tells.
struct OwnerCoverage {
    std::uint16_t* own;
    OwnLayout layout;
    std::uint16_t self;  // the mark of this slice: the picture's base + PZ + 1
    std::size_t idx(std::int16_t VX, std::int16_t VY) const {
        return static_cast<std::size_t>((std::int32_t{VX} - 2 * std::int32_t{VY} + layout.line0) *
                                            layout.stride +
                                        (std::int32_t{VX} >> 1));
    }
    // A probe: a slice below may be writing the entry at that moment, so it
    // is read as an atomic.
    bool at(std::int16_t VX, std::int16_t VY) const {
        return relaxed_load(own[idx(VX, VY)]) > self;
    }
    // The row's own positions. The samples at even PX - PY lie on line
    // 2 (PY + PZ), those at odd PX - PY on the next, each at entry
    // (PX + PY) div 2: two runs of entries. Only the samples below on them,
    // (PX - j, PY + j, PZ - j), write them, and those start after this row
    // is done (the wave), so they are read as plain memory, many at once.
    void row(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, std::uint8_t* hid) const {
        const std::uint16_t* even =
            own + static_cast<std::ptrdiff_t>(2 * (PY + PZ) + layout.line0) * layout.stride;
        const std::uint16_t* odd = even + layout.stride;
        const int q0 = PY >> 1;                          // the first entry
        const int nq = ((PY + PLEN - 1) >> 1) - q0 + 1;  // entries the row spans
        // T[2 q] and T[2 q + 1]: the samples at PX + PY = 2 (q0 + q) and one on.
        alignas(32) std::uint8_t t[kRowMax + 16];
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

// One block of a drawn slice in the works: its part of the slice, and the
// number (num) of the drawn slice whose block it is once it is done. A
// line of its own, so that the threads drawing neighbouring blocks do not
// disturb one another.
struct alignas(64) Block {
    FastPart part;
    std::atomic<int> done{0};
};

// A lane of a drawn slice in the works: its blocks lo ... hi - 1 not yet
// handed out, with the number of the slice they belong to (before that
// slice takes it, the lane holds an earlier slice's number, and all its
// blocks are still to be handed out). A line of its own: its thread and
// the others looking for blocks read it.
struct alignas(64) Lane {
    std::atomic<std::uint64_t> left{0};
};

std::uint64_t left_of(int num, int lo, int hi) {
    return std::uint64_t{static_cast<std::uint32_t>(num)} << 32 |
           static_cast<std::uint64_t>(lo) << 16 | static_cast<std::uint64_t>(hi);
}
int num_of(std::uint64_t t) {
    return static_cast<int>(t >> 32);
}
int lo_of(std::uint64_t t) {
    return static_cast<int>(t >> 16 & 0xFFFF);
}
int hi_of(std::uint64_t t) {
    return static_cast<int>(t & 0xFFFF);
}

// The place of one drawn slice in the works (drawn slice i in place i mod
// kAhead): its lanes, its blocks, and the summary of its last row.
struct Slot {
    std::unique_ptr<Lane[]> lanes;
    std::unique_ptr<Block[]> blk;
    FastRow last;
};

// The marks of a picture lie above its base, and every picture has a higher
// base than the one before, so the map need not be cleared between
// pictures: only once the bases run out. A base step lies above any PZ + 1.
// In the same way the blocks of earlier pictures are told apart by the
// slices' numbers, which run on from picture to picture.
constexpr int kNumsMax = 1 << 30;
int own_base_step(int PLEN) {
    return PLEN <= PMAX ? 512 : kRowMax;
}

}  // namespace

struct WaveMemory::Buffer {
    OwnLayout layout;
    std::vector<std::uint16_t> own;
    // The count of the sample plotted at each position (where own is this
    // picture's), for the first hits: only for the program's cubes.
    std::vector<std::int32_t> cnt;
    int base = 0;   // the last picture's base
    int nums = 0;   // the numbers of the last picture's slices end below this one
    int nb = 0;     // blocks each place has room for
    int lanes = 0;  // and lanes
    std::unique_ptr<Slot[]> slots;

    // Ready for a cube of PLEN samples a side in n_lanes lanes: the owner
    // map in its layout (cleared when the layout changes) and room for the
    // blocks and lanes.
    void fit(int PLEN, int n_lanes) {
        const OwnLayout l = own_layout(PLEN);
        if (own.empty() || !(l == layout)) {
            layout = l;
            own.assign(l.size(), 0);
            if (PLEN <= PMAX) {
                cnt.assign(l.size(), 0);
            } else {
                cnt = {};
            }
            base = 0;
        }
        const int blocks = (PLEN + kRowsPerJob - 1) / kRowsPerJob;
        if (!slots || blocks > nb || n_lanes > lanes) {
            nb = std::max({blocks, nb, (PMAX + kRowsPerJob - 1) / kRowsPerJob});
            lanes = std::max(n_lanes, lanes);
            slots = std::make_unique<Slot[]>(kAhead);
            for (int s = 0; s < kAhead; ++s) {
                Slot& sl = slots[static_cast<std::size_t>(s)];
                sl.blk = std::make_unique<Block[]>(static_cast<std::size_t>(nb));
                sl.lanes = std::make_unique<Lane[]>(static_cast<std::size_t>(lanes));
            }
            nums = 0;
        }
    }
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
    int nl = 0;    // lanes a slice
    int base = 0;  // of the marks in the owner map
    int num0 = 0;  // drawn slice i has number num0 + i + 1
    WaveBuffer& buf;
    CountTable* counts = nullptr;  // where the rows take counts from, if anywhere
    PriorRows prior;               // what the drawing before tells the rows
    bool keep_counts = false;      // the counts of the points, for the first hits
    int lowest_pz = 0;             // the lowest slice ended so far (PLEN: none)

    std::atomic<int> applied{0};  // drawn slices applied
    // Every block of the drawn slices above this one is handed out.
    alignas(64) std::atomic<int> open{0};
    std::atomic<bool> stop{false};
    // Sleeping threads: the others (sleepers) wait for turn, moved on when
    // a block is done, a slice applied or the drawing ends; the calling
    // thread (caller_sleeps) for done_turn, moved on when a block is done.
    alignas(64) std::atomic<std::uint32_t> turn{0};
    std::atomic<std::uint32_t> done_turn{0};
    alignas(64) std::atomic<int> sleepers{0};
    std::atomic<bool> caller_sleeps{false};
};

bool stopped(const Wave& w) {
    return w.stop.load(std::memory_order_relaxed);
}

// Sleep until word no longer holds seen. In the page (kSleepOnWords) for a
// while at most, on the word as the page sleeps (its main thread, which
// may not sleep, comes back at once).
void sleep_until_moved(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
    if (kSleepOnWords) {
        sleep_on(&word, seen, 1000);
    } else {
        word.wait(seen, std::memory_order_acquire);
    }
}

// Move word on and wake the threads that sleep on it: one, or all.
void move_on(std::atomic<std::uint32_t>& word, bool all) {
    word.fetch_add(1, std::memory_order_release);
    if (kSleepOnWords) {
        wake_on(&word);
    } else if (all) {
        word.notify_all();
    } else {
        word.notify_one();
    }
}

// After a block is done (done), a slice applied or the drawing ended, which
// the caller has stored before: wake the threads that sleep, if any.
void moved_on(Wave& w, bool done) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (done && w.caller_sleeps.load(std::memory_order_relaxed)) {
        move_on(w.done_turn, true);
    }
    if (w.sleepers.load(std::memory_order_relaxed) > 0) {
        // A block done lets a block or two below go on.
        move_on(w.turn, !done);
    }
}

const SlicePlan& plan_of(const Wave& w, int i) {
    return w.plan[static_cast<std::size_t>(w.drawn[static_cast<std::size_t>(i)])];
}

// The number of drawn slice i in the blocks.
int num(const Wave& w, int i) {
    return w.num0 + i + 1;
}

Slot& slot(Wave& w, int i) {
    return w.buf.slots[static_cast<std::size_t>(i % kAhead)];
}

Block& block_of(Wave& w, int i, int k) {
    return slot(w, i).blk[static_cast<std::size_t>(k)];
}

// The last row of block k.
int last_row(const Wave& w, int k) {
    return std::min(w.PLEN - 1, (k + 1) * kRowsPerJob - 1);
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

// Whether block k of drawn slice i can run to its end without waiting: the
// blocks of the slice above that hold the rows its rows read are done (or
// that slice is applied already, and its place may hold a later slice).
bool ready(Wave& w, int i, int k) {
    if (i == 0) {
        return true;
    }
    const Above a = above(w, i);
    const int lo = std::max(a.lo(k * kRowsPerJob), 0);
    const int hi = std::min(a.hi(last_row(w, k)), w.PLEN - 1);
    for (int b = lo / kRowsPerJob; lo <= hi && b <= hi / kRowsPerJob; ++b) {
        if (block_of(w, i - 1, b).done.load(std::memory_order_acquire) != num(w, i - 1)) {
            return w.applied.load(std::memory_order_acquire) > i - 1;
        }
    }
    return true;
}

constexpr int kNotReady = -1;  // take: the block must wait
constexpr int kAllTaken = -2;  // every block of the lane is handed out

// The blocks of lane l: k0 ... k1 - 1.
void lane_blocks(const Wave& w, int l, int& k0, int& k1) {
    k0 = l * w.nb / w.nl;
    k1 = (l + 1) * w.nb / w.nl;
}

// Take the bottom block (bottom) or the top one of lane l of drawn slice i,
// which must be in the works (fewer than kAhead past the last applied),
// when it can run: its number, or kNotReady or kAllTaken. The numbers in a
// lane only grow, so the lane of a slice applied meanwhile, whose place
// may hold a later slice, has all taken.
int take(Wave& w, int i, int l, bool bottom) {
    std::atomic<std::uint64_t>& left = slot(w, i).lanes[static_cast<std::size_t>(l)].left;
    std::uint64_t seen = left.load(std::memory_order_acquire);
    for (;;) {
        const int n = num_of(seen);
        if (n > num(w, i)) {
            return kAllTaken;
        }
        int lo = 0, hi = 0;
        if (n == num(w, i)) {
            lo = lo_of(seen);
            hi = hi_of(seen);
        } else {
            lane_blocks(w, l, lo, hi);
        }
        if (lo >= hi) {
            return kAllTaken;
        }
        const int k = bottom ? hi - 1 : lo;
        if (!ready(w, i, k)) {
            return kNotReady;
        }
        const std::uint64_t rest =
            bottom ? left_of(num(w, i), lo, hi - 1) : left_of(num(w, i), lo + 1, hi);
        if (left.compare_exchange_weak(seen, rest, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
            return k;
        }
    }
}

// Draw block k of drawn slice i, taken by this thread: its rows, their
// points marked in the owner map; then mark it done.
void run_block(Wave& w, int i, int k) {
    const SlicePlan& e = plan_of(w, i);
    const SliceIn& in = e.in;
    const std::int16_t PLEN = in.layout.PLEN;
    Slot& sl = slot(w, i);
    Block& block = sl.blk[static_cast<std::size_t>(k)];
    FastPart& bo = block.part;
    bo.plots.clear();
    bo.st = SweepStats{};
    bo.last_plot_row = -1;
    const auto self = static_cast<std::uint16_t>(w.base + in.PZ + 1);
    const OwnerCoverage cov{w.buf.own.data(), w.buf.layout, self};
    const int end = std::min<int>(PLEN, (k + 1) * kRowsPerJob);
    for (int PY = k * kRowsPerJob; PY < end; ++PY) {
        FastPlot plots[kRowMax];
        FastRow r;
        fast_row(in, e.PLANE1, cov, static_cast<std::int16_t>(PY), r, plots, w.counts, w.prior);
        for (int q = 0; q < r.n_plots; ++q) {
            const FastPlot& pt = plots[q];
            const std::size_t at = cov.idx(pt.VX, pt.VY);
            C3_ASSERT(relaxed_load(w.buf.own[at]) <= w.base,
                      "every view position is plotted once at most");
            relaxed_store(w.buf.own[at], self);
            if (w.keep_counts) {
                w.buf.cnt[at] = pt.it;
            }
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
    }
    block.done.store(num(w, i), std::memory_order_release);
    moved_on(w, true);
}

// Take and draw the top block of any lane that can run now, the highest
// slice in the works first. False when there is none.
bool draw_any_block(Wave& w) {
    const int a = w.applied.load(std::memory_order_acquire);
    const int end = std::min(w.n_drawn, a + kAhead);
    // The slices above the applied ones have every block handed out.
    int i = w.open.load(std::memory_order_relaxed);
    while (i < a && !w.open.compare_exchange_weak(i, a, std::memory_order_relaxed)) {
    }
    for (i = std::max(i, a); i < end; ++i) {
        bool all_taken = true;
        for (int l = 0; l < w.nl; ++l) {
            int k = take(w, i, l, false);
            if (k == kNotReady) {
                // The top cannot run (the lane's thread holds a block above
                // it that its rows read): the bottom, which is that
                // thread's next, may.
                k = take(w, i, l, true);
            }
            if (k >= 0) {
                run_block(w, i, k);
                return true;
            }
            all_taken = all_taken && k == kAllTaken;
        }
        if (all_taken) {
            int o = i;
            w.open.compare_exchange_strong(o, i + 1, std::memory_order_relaxed);
        }
    }
    return false;
}

// Take and draw the bottom block of lane l in the highest slice in the
// works where it has blocks left (mine: that slice, so far), when it can
// run. False when it cannot.
bool draw_own_block(Wave& w, int l, int& mine) {
    const int a = w.applied.load(std::memory_order_acquire);
    const int end = std::min(w.n_drawn, a + kAhead);
    for (mine = std::max(mine, a); mine < end; ++mine) {
        const int k = take(w, mine, l, true);
        if (k >= 0) {
            run_block(w, mine, k);
            return true;
        }
        if (k == kNotReady) {
            return false;
        }
    }
    return false;
}

// What a thread does while it finds nothing to do: it looks again, and
// after kLookFor of finding nothing sleeps until something moves on.
class Looking {
  public:
    void found() { looking_ = false; }
    // try_once() looks once more (and does what it finds); the thread
    // sleeps on word (with asleep counting it) only when that found nothing.
    template <class TryFn, class AsleepFn>
    void nothing(Wave& w, std::atomic<std::uint32_t>& word, AsleepFn&& asleep, TryFn&& try_once) {
        using Clock = std::chrono::steady_clock;
        if (!looking_) {
            looking_ = true;
            since_ = Clock::now();
            return;
        }
        if (Clock::now() - since_ < kLookFor) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            return;
        }
        // Counted among the sleepers before it looks once more: whatever
        // moves on after that look wakes it (moved_on).
        asleep(true);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const std::uint32_t seen = word.load(std::memory_order_seq_cst);
        if (!stopped(w) && !try_once()) {
            sleep_until_moved(word, seen);
        }
        asleep(false);
        looking_ = false;
    }

  private:
    bool looking_ = false;
    std::chrono::steady_clock::time_point since_;
};

// A thread of the pool (job of run_each): the blocks of its lane (if it has
// one) and others, as long as there are any to hand out. After kKeptFor it
// lets go of its core (WorkerPool::let_go_of_core): what a drawing that
// long gains by it on a busy machine is far more than what it loses.
void work_blocks(Wave& w, WorkerPool& pool, int job, int l) {
    Looking look;
    int mine = 0;
    bool kept = true;
    const auto start = std::chrono::steady_clock::now();
    const auto asleep = [&w](bool on) {
        if (on) {
            w.sleepers.fetch_add(1, std::memory_order_seq_cst);
        } else {
            w.sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
    };
    const auto draw = [&] { return (l < w.nl && draw_own_block(w, l, mine)) || draw_any_block(w); };
    while (!stopped(w) && w.open.load(std::memory_order_relaxed) < w.n_drawn) {
        if (kept && std::chrono::steady_clock::now() - start >= kKeptFor) {
            pool.let_go_of_core(job);
            kept = false;
        }
        if (draw()) {
            look.found();
        } else {
            look.nothing(w, w.turn, asleep, draw);
        }
    }
}

// Put drawn slice i to the map and the canvas and take its counts and
// registers, as fast_slice_on does with a slice. Its place is free then for
// the drawn slice kAhead further down.
template <class Map>
SweepStats apply_slice(Wave& w, int i, const Canvas& canvas, Map& AHIDE, SweepState& regs) {
    const SliceIn& in = plan_of(w, i).in;
    Slot& sl = slot(w, i);
    SweepStats st;
    st.samples =
        static_cast<std::uint64_t>(in.layout.PLEN) * static_cast<std::uint64_t>(in.layout.PLEN);
    std::int16_t COLNEW = regs.COLNEW;
    for (int k = 0; k < w.nb; ++k) {
        const FastPart& bo = sl.blk[static_cast<std::size_t>(k)].part;
        plot_part(bo, in.layout, canvas, AHIDE);
        st += bo.st;
        if (bo.last_plot_row >= 0) {
            COLNEW = bo.COLNEW;  // blocks in row order: the last one that plotted wins
        }
    }
    canvas_touch(canvas);
    slice_registers(sl.last, COLNEW, regs);
    w.applied.store(i + 1, std::memory_order_release);
    moved_on(w, false);
    return st;
}

// Wait until every block of drawn slice i is done, drawing blocks
// meanwhile (the highest first: this slice's, mostly, from the top, which
// the lanes' threads come to last).
void finish_slice(Wave& w, int i) {
    Looking look;
    int k = 0;  // the blocks before k are done
    const auto done = [&] {
        while (k < w.nb && block_of(w, i, k).done.load(std::memory_order_acquire) == num(w, i)) {
            ++k;
        }
        return k == w.nb;
    };
    const auto asleep = [&w](bool on) { w.caller_sleeps.store(on, std::memory_order_seq_cst); };
    while (!done()) {
        if (draw_any_block(w)) {
            look.found();
        } else {
            look.nothing(w, w.done_turn, asleep, [&] { return done() || draw_any_block(w); });
        }
    }
}

// The calling thread: the slices in order, each drawn slice applied as soon
// as its blocks are done (drawing blocks meanwhile), each slice followed
// by the caller's callback.
template <class Map>
SweepStats apply_all(Wave& w, const Canvas& canvas, Map& AHIDE, SweepState& regs,
                     const AHIDETYP* report_map, const SliceCallback& after_slice) {
    // However the calling thread leaves, at the end, on a Stop or by the
    // callback's exception (the program ending), the others let go.
    struct StopAll {
        Wave& w;
        ~StopAll() {
            w.stop.store(true, std::memory_order_relaxed);
            moved_on(w, false);
        }
    } stop_all{w};
    int i = 0;
    SliceReport r;
    r.AHIDE = report_map;
    for (const SlicePlan& e : w.plan) {
        r.PZ = e.in.PZ;
        r.drawn = e.drawn;
        r.slice = SweepStats{};
        if (!e.drawn) {
            regs.PLANE1 = true;
        } else {
            finish_slice(w, i);
            r.slice = apply_slice(w, i, canvas, AHIDE, regs);
            regs.PLANE1 = false;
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

template <class Map>
SweepStats sweep_onto(const WaveTools& tools, const std::vector<SlicePlan>& plan,
                      const Canvas& canvas, Map& AHIDE, SweepState& regs,
                      const AHIDETYP* report_map, const SliceCallback& after_slice) {
    WaveBuffer& buf = tools.memory.buffer();
    const int PLEN = plan.empty() ? 0 : plan.front().in.layout.PLEN;
    C3_ASSERT(PLEN <= kRowMax, "the wave sweeps a cube of kRowMax samples a side at most");
    const int threads = std::max(1, tools.threads);
    const int nb = (PLEN + kRowsPerJob - 1) / kRowsPerJob;
    // A lane for every thread but the calling one (one when there is no
    // other), and a block for every lane at least.
    const int nl = std::max(1, std::min(threads - 1, nb));
    buf.fit(PLEN, nl);
    Wave w(plan, buf);
    for (std::size_t e = 0; e < plan.size(); ++e) {
        if (plan[e].drawn) {
            w.drawn.push_back(static_cast<int>(e));
        }
    }
    w.PLEN = PLEN;
    w.lowest_pz = PLEN;
    C3_ASSERT(PLEN <= PMAX || (tools.first_hits == nullptr && tools.counts == nullptr),
              "only the program's cubes have memories of the drawings before");
    w.counts = tools.counts;
    if (tools.first_hits != nullptr) {
        w.prior = prior_rows(plan, tools.first_hits);
        w.keep_counts = true;
    }
    if (tools.counts != nullptr) {
        tools.counts->begin_drawing(w.prior.own != nullptr);
    }
    w.n_drawn = static_cast<int>(w.drawn.size());
    w.nb = nb;
    w.nl = nl;
    const int step = own_base_step(PLEN);
    if (buf.base + 2 * step > 65536) {
        std::fill(buf.own.begin(), buf.own.end(), std::uint16_t{0});
        buf.base = 0;
    }
    buf.base += step;
    w.base = buf.base;
    if (buf.nums >= kNumsMax) {
        for (int s = 0; s < kAhead; ++s) {
            Slot& sl = buf.slots[static_cast<std::size_t>(s)];
            for (int l = 0; l < buf.lanes; ++l) {
                sl.lanes[static_cast<std::size_t>(l)].left.store(0, std::memory_order_relaxed);
            }
            for (int k = 0; k < buf.nb; ++k) {
                sl.blk[static_cast<std::size_t>(k)].done.store(0, std::memory_order_relaxed);
            }
        }
        buf.nums = 0;
    }
    w.num0 = buf.nums;
    buf.nums += w.n_drawn;
    // The calling thread applies the slices, each of the others draws: a
    // job for every thread.
    SweepStats stats;
    tools.pool.run_each(threads, [&](int job) {
        if (job == 0) {
            stats = apply_all(w, canvas, AHIDE, regs, report_map, after_slice);
        } else {
            work_blocks(w, tools.pool, job, job - 1);  // lane job - 1, if there is one
        }
    });
    if (tools.counts != nullptr) {
        // The known samples say nothing of how long their orbits are.
        tools.counts->end_drawing(stats.tested - stats.known, stats.iterations, stats.reused);
    }
    if (tools.first_hits != nullptr) {
        keep_first_hits(*tools.first_hits, buf.own.data(), buf.cnt.data(), w.base, plan,
                        w.lowest_pz);
    }
    return stats;
}

}  // namespace

SweepStats wave_sweep(const WaveTools& tools, const std::vector<SlicePlan>& plan,
                      const SweepTarget& to, const SliceCallback& after_slice) {
    C3_ASSERT(plan.empty() || plan.front().in.layout.PLEN <= PMAX,
              "the program's cube has PMAX samples a side at most");
    return sweep_onto(tools, plan, to.canvas, to.AHIDE, to.regs, &to.AHIDE, after_slice);
}

SweepStats wave_sweep(const WaveTools& tools, const std::vector<SlicePlan>& plan,
                      const Canvas& canvas, CoverMap& AHIDE, SweepState& regs,
                      const SliceCallback& after_slice) {
    const WaveTools bare{tools.pool, tools.threads, tools.memory, nullptr, nullptr};
    return sweep_onto(bare, plan, canvas, AHIDE, regs, nullptr, after_slice);
}
