// The count table (render/fast/count_table.h): its sets, its
// lattice lines and the rows drawn with it.
#include "render/fast/count_table.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/check.h"
#include "common/width.h"
#include "render/fast/vec16.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// What a sample holds: kUnknown until it is tested; then c >= 0, the count
// below the limit it was tested with, or -B for a test that reached its
// limit B (1 ... 1 000 000).
constexpr std::int32_t kUnknown = INT32_MIN;
constexpr std::uint64_t kUnknownWord = 0x8000000080000000u;  // two of them

// What decides the counts of one tile: the lattice of its lines (the
// parameters' steps along a row, the first that steps positive) and the
// one across them (their steps from row to row, likewise; all 0 when the
// rows do not step), the origin of the tile's first line less the lines
// before it, the run r of its lines and its place t on the lattice across
// them, the width and the orbit rule (0 for a free place).
struct TileKey {
    std::int64_t step[4] = {}, ystep[4] = {}, base[4] = {};
    std::int64_t run = 0, tile = 0;
    std::uint16_t bits = 0;
    std::uint16_t rule = 0;  // OrbitRule + 1
    std::uint32_t zero = 0;
    bool operator==(const TileKey&) const = default;
};
static_assert(sizeof(TileKey) == 120);

// Floor division and its remainder, so that a lattice's phase is the same
// for every view on it. The step is positive, but for the width's most
// negative value, which is its own negation. From the remainder, not from
// index * step: near the ends of the range the floor times the step lies
// beyond what 64 bits hold.
void lattice(std::int64_t v, std::int64_t step, std::int64_t& index, std::int64_t& phase) {
    C3_ASSERT(step != 0, "a lattice steps");
    index = v / step;
    phase = v % step;
    if (phase != 0 && (phase < 0) != (step < 0)) {
        --index;
        phase += step;
    }
}

// The first of the four steps that is not 0 (-1: none).
int first_step(const std::int64_t* step) {
    for (int p = 0; p < 4; ++p) {
        if (step[p] != 0) {
            return p;
        }
    }
    return -1;
}

// The lattice line of a row: sample k has lattice index n0 + dir k, and
// parameter p = origin[p] + index step[p] (modulo 2^B); the line is row
// `row` of its tile, and the next row of the slice lies ydir further on.
struct Line {
    TileKey key;
    int row = 0;
    int ydir = 1;
    std::int64_t n0 = 0;
    int dir = 1;
    int n = 0;
    // The samples k0 ... k1 of the row that lie in run r, and the slot of
    // sample k in it: slot0 + dir k.
    void span(std::int64_t r, int& k0, int& k1, std::int32_t& slot0) const {
        const std::int64_t lo = r * kCountRun, hi = lo + kCountRun - 1;
        if (dir > 0) {
            k0 = static_cast<int>(std::max<std::int64_t>(0, lo - n0));
            k1 = static_cast<int>(std::min<std::int64_t>(n - 1, hi - n0));
        } else {
            k0 = static_cast<int>(std::max<std::int64_t>(0, n0 - hi));
            k1 = static_cast<int>(std::min<std::int64_t>(n - 1, n0 - lo));
        }
        // The runs of a row lie within a row's length of n0.
        slot0 = static_cast<std::int32_t>(n0 - lo);
    }
    std::int64_t first_run() const { return std::min(n0, n0 + dir * (n - 1)) >> 7; }
    std::int64_t last_run() const { return std::max(n0, n0 + dir * (n - 1)) >> 7; }
};
static_assert(kCountRun == 1 << 7 && kCountRows == 1 << 4);

// x modulo 2^B as a value of the width, from unsigned arithmetic.
std::int64_t at_width(std::uint64_t x, int bits) {
    return wrap_width(x, bits);
}

// The line of row in, whose next row lies next on; false when the row
// does not step (all its samples are one sample).
bool line_of(const RowSamples& in, const CountTable::RowStride& next, Line& l) {
    const std::int64_t start[4] = {in.AR.start, in.AI.start, in.BR.start, in.BI.start};
    std::int64_t step[4] = {in.AR.step, in.AI.step, in.BR.step, in.BI.step};
    const int j = first_step(step);
    if (j < 0) {
        return false;
    }
    l.dir = step[j] < 0 ? -1 : 1;
    for (std::int64_t& s : step) {
        s = at_width(static_cast<std::uint64_t>(s) * static_cast<std::uint64_t>(l.dir), in.bits);
    }
    std::int64_t phase = 0;
    lattice(at_width(static_cast<std::uint64_t>(start[j]), in.bits), step[j], l.n0, phase);
    std::int64_t origin[4];
    for (int p = 0; p < 4; ++p) {
        origin[p] =
            at_width(static_cast<std::uint64_t>(start[p]) -
                         static_cast<std::uint64_t>(l.n0) * static_cast<std::uint64_t>(step[p]),
                     in.bits);
    }
    // The lattice across the rows: the same for every row of a slice, and
    // any step puts the rows of a slice on one when nothing steps along it
    // or it shares a parameter with the row.
    std::int64_t ystep[4] = {next[0], next[1], next[2], next[3]};
    int q = first_step(ystep);
    for (int p = 0; p < 4 && q >= 0; ++p) {
        if (ystep[p] != 0 && step[p] != 0) {
            q = -1;
        }
    }
    std::int64_t yi = 0;
    if (q < 0) {
        std::fill(std::begin(ystep), std::end(ystep), 0);
    } else {
        l.ydir = ystep[q] < 0 ? -1 : 1;
        for (std::int64_t& s : ystep) {
            s = at_width(static_cast<std::uint64_t>(s) * static_cast<std::uint64_t>(l.ydir),
                         in.bits);
        }
        std::int64_t yphase = 0;
        lattice(origin[q], ystep[q], yi, yphase);
    }
    for (int p = 0; p < 4; ++p) {
        l.key.step[p] = step[p];
        l.key.ystep[p] = ystep[p];
        l.key.base[p] =
            at_width(static_cast<std::uint64_t>(origin[p]) -
                         static_cast<std::uint64_t>(yi) * static_cast<std::uint64_t>(ystep[p]),
                     in.bits);
    }
    l.key.tile = yi >> 4;
    l.row = static_cast<int>(yi & 15);
    l.key.bits = static_cast<std::uint16_t>(in.bits);
    l.key.rule = static_cast<std::uint16_t>(static_cast<int>(in.rule) + 1);
    l.n = in.n;
    return true;
}

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// Two tiles, their keys and the drawings that last used them in the first
// five lines, with a lock, a version and which rows of each are written.
// Each tile has its rows one after the other, two counts a word, so that
// the rows of a slice drawn one after the other read and write memory one
// after the other. Plain data, so that the table can start as zero pages
// (free, unlocked, version 0).
//
// A row that stores counts takes the lock, and makes the version odd while
// it changes the set. A row that looks counts up takes no lock (an atomic
// exchange would cost it as much as the look-up): it reads the version, the
// keys and the counts, and takes what it read only when the version was even
// and is still the same afterwards; otherwise it reads again. Every word that
// a reader may meet while it is written is read and written as an atomic
// (relaxed: the version orders them), with the compiler's atomic built-ins,
// which the browser build's library has as well.
constexpr int kWords = kCountRun / 2;  // words of a run
constexpr int kReadTries = 64;         // reads of a set being written before giving up
constexpr int kKeyWords = sizeof(TileKey) / 8;
struct CountTable::Set {
    std::uint64_t key[2][kKeyWords];
    std::uint32_t used[2];
    std::uint32_t rows[2];  // bit i: row i of the tile is written (else all unknown)
    std::uint32_t lock;
    std::uint32_t version;
    std::uint8_t spare[320 - 2 * sizeof(TileKey) - 6 * sizeof(std::uint32_t)];
    std::uint64_t count[2][kCountRows][kWords];
};
static_assert(sizeof(CountTable::Set) == CountTable::kSetBytes);
static_assert(sizeof(TileKey) % 8 == 0);

namespace {

template <class t>
t load_relaxed(const t& x) {
    return __atomic_load_n(&x, __ATOMIC_RELAXED);
}
template <class t>
void store_relaxed(t& x, t v) {
    __atomic_store_n(&x, v, __ATOMIC_RELAXED);
}

// Takes the lock and makes the version odd.
void lock(CountTable::Set& s) {
    while (__atomic_exchange_n(&s.lock, 1u, __ATOMIC_ACQUIRE) != 0) {
        while (__atomic_load_n(&s.lock, __ATOMIC_RELAXED) != 0) {
            spin_pause();
        }
    }
    store_relaxed(s.version, s.version + 1);
    __atomic_thread_fence(__ATOMIC_RELEASE);
}

// Makes the version even again and leaves the lock.
void unlock(CountTable::Set& s) {
    __atomic_store_n(&s.version, s.version + 1, __ATOMIC_RELEASE);
    __atomic_store_n(&s.lock, 0u, __ATOMIC_RELEASE);
}

struct KeyWords {
    std::uint64_t w[kKeyWords];
};
KeyWords words_of(const TileKey& key) {
    KeyWords k;
    std::memcpy(k.w, &key, sizeof key);
    return k;
}

int way_of(const CountTable::Set& s, const KeyWords& key) {
    for (int w = 0; w < 2; ++w) {
        bool same = true;
        for (int i = 0; i < kKeyWords; ++i) {
            same &= load_relaxed(s.key[w][i]) == key.w[i];
        }
        if (same) {
            return w;
        }
    }
    return -1;
}

std::uint64_t hash_of(const TileKey& key) {
    const KeyWords k = words_of(key);
    std::uint64_t h = 0;
    for (const std::uint64_t w : k.w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
        h ^= h >> 32;
    }
    h *= 0xD6E8FEB86659FD93u;
    h ^= h >> 29;
    return h;
}

// The set of a key of hash h: the top 32 bits of the hash scaled to the
// number of sets (no division; there are fewer than 2^32 sets).
CountTable::Set& set_of(CountTable::Set* table, std::size_t sets, std::uint64_t h) {
    return table[((h >> 32) * sets) >> 32];
}

// What the ghosts keep of a tile whose key has hash h and whose written
// rows are rows (never 0, a free ghost): the top half of the hash and the
// rows; and where.
std::uint64_t ghost_of(std::uint64_t h, std::uint32_t rows) {
    return (h >> 32 | 1u) << 32 | rows;
}
bool ghost_has(std::uint64_t ghost, std::uint64_t h, int row) {
    return ghost >> 32 == (h >> 32 | 1u) && (ghost >> row & 1) != 0;
}
std::size_t ghost_at(std::uint64_t h) {
    return static_cast<std::size_t>(h & (CountTable::kGhosts - 1));
}

// The row in steps of 16 samples, four vectors of four 32-bit lanes each
// (the vectors every x86-64 has), and the flags of the 16 samples as 16
// bits of a word. Vector code of the compiler's own.
constexpr int kVec = 16;
using vec16::bits;
using vec16::load;
using vec16::Vec4;
using VecWide = std::int64_t __attribute__((vector_size(32)));  // sums
using VecBytes = std::int8_t __attribute__((vector_size(16)));  // 16 flags

// How many of the bits k0 ... k1 of a row's bit set are set.
int bits_in(const std::uint64_t* set, int k0, int k1) {
    int n = 0;
    for (int i = k0 >> 6; i <= k1 >> 6; ++i) {
        const int lo = i == k0 >> 6 ? (k0 & 63) : 0;
        const int hi = i == k1 >> 6 ? (k1 & 63) : 63;
        const std::uint64_t m = (~std::uint64_t{0} >> (63 - hi)) & (~std::uint64_t{0} << lo);
        n += std::popcount(set[i] & m);
    }
    return n;
}

bool any_bit(const std::uint64_t* set, int k0, int k1) {
    return bits_in(set, k0, k1) > 0;
}

}  // namespace

CountTable::CountTable(std::size_t bytes, std::uint64_t pays_from)
    : pays_from_(pays_from), on_(pays_from == 0), long_(pays_from == 0), use_(pays_from == 0) {
    const std::size_t most = bytes / sizeof(Set);
    if (most == 0) {
        return;
    }
    // The sets to start with: the size asked halved until it is about
    // kStartBytes, so that it grows back to the size asked by doubling.
    std::size_t start = most;
    while (start * sizeof(Set) >= 2 * kStartBytes) {
        start /= 2;
    }
#if defined(__linux__)
    // The whole size at once, as zero pages that the system gives as they
    // are first written, in huge pages where it can: the sets are met at
    // random, and with small pages nearly every look-up would also miss the
    // address cache. Pages beyond the sets in use are never written.
    bytes_ = most * sizeof(Set);
    void* m = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
        return;
    }
    madvise(m, bytes_, MADV_HUGEPAGE);
    memory_ = static_cast<std::byte*>(m);
    set_ = static_cast<Set*>(m);
#else
    // Elsewhere (the page, whose memory never shrinks) only what is in
    // use, and more as the table grows. One line to spare for the
    // alignment.
    bytes_ = start * sizeof(Set) + 64;
    memory_ = static_cast<std::byte*>(std::calloc(bytes_, 1));
    if (memory_ == nullptr) {
        return;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(memory_);
    set_ = reinterpret_cast<Set*>(memory_ + ((64 - at % 64) % 64));
#endif
    sets_ = start;
    sets_most_ = most;
    if (sets_most_ > sets_) {
        ghosts_ = std::make_unique<std::uint64_t[]>(kGhosts);
    }
}

CountTable::~CountTable() {
#if defined(__linux__)
    if (memory_ != nullptr) {
        munmap(memory_, bytes_);
    }
#else
    std::free(memory_);
#endif
}

void CountTable::clear() {
    on_ = long_ = use_ = pays_from_ == 0;
    if (sets_ != 0) {
        std::memset(static_cast<void*>(set_), 0, sets_ * sizeof(Set));
    }
    crowded_.tiles.store(0, std::memory_order_relaxed);
    crowded_.ghost_hits.store(0, std::memory_order_relaxed);
    if (ghosts_) {
        std::fill(ghosts_.get(), ghosts_.get() + kGhosts, std::uint64_t{0});
    }
}

void CountTable::end_drawing(std::uint64_t tested, std::uint64_t iterations, std::uint64_t reused) {
    on_ = iterations >= pays_from_ * tested;
    long_ = pays_from_ == 0 || iterations >= kPaysBesideHits * tested;
    const std::uint64_t crowded = crowded_.tiles.exchange(0, std::memory_order_relaxed);
    // What the table answered, and what it would have answered had it kept
    // the tiles it had to forget (their ghosts).
    const std::uint64_t answers =
        reused + crowded_.ghost_hits.exchange(0, std::memory_order_relaxed);
    // The tiles this drawing wanted: about all the table holds (two a set)
    // and those it had no room for; sets for twice that, so that few of
    // them meet in one set.
    if (answers == 0 || answers * kGrowsFrom < tested || iterations < kPaysBesideHits * tested ||
        crowded * 16 < sets_ || 2 * sets_ > sets_most_) {
        return;
    }
    std::size_t factor = 2;
    while (2 * factor * sets_ <= sets_most_ && factor * sets_ < 2 * sets_ + crowded) {
        factor *= 2;
    }
    grow(factor);
}

void CountTable::grow(std::size_t factor) {
    const std::size_t from = sets_, to = sets_ * factor;
#if !defined(__linux__)
    const std::size_t bytes = to * sizeof(Set) + 64;
    auto* memory = static_cast<std::byte*>(std::calloc(bytes, 1));
    if (memory == nullptr) {
        sets_most_ = sets_;  // no more to be had: it stays as it is
        return;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(memory);
    Set* set = reinterpret_cast<Set*>(memory + ((64 - at % 64) % 64));
    std::memcpy(static_cast<void*>(set), set_, from * sizeof(Set));
    std::free(memory_);
    memory_ = memory;
    bytes_ = bytes;
    set_ = set;
#endif
    // Set s of from goes to s factor ... s factor + factor - 1 of to (the
    // top bits of the hash scaled to the sets, set_of): from the last set
    // down, each first taken out and cleared, so that no set is written
    // before it has been taken out.
    const auto old = std::make_unique<Set>();
    for (std::size_t s = from; s-- > 0;) {
        std::memcpy(static_cast<void*>(old.get()), &set_[s], sizeof(Set));
        std::memset(static_cast<void*>(&set_[s]), 0, sizeof(Set));
        for (int w = 0; w < 2; ++w) {
            if (old->used[w] == 0) {
                continue;  // never used
            }
            TileKey key;
            std::memcpy(&key, old->key[w], sizeof key);
            const std::size_t t = ((hash_of(key) >> 32) * to) >> 32;
            C3_ASSERT(t / factor == s, "a set's tiles move to the sets it grows into");
            Set& into = set_[t];
            const int v = into.used[0] == 0 ? 0 : 1;
            C3_ASSERT(into.used[v] == 0, "a set grown into has room for both tiles of one set");
            std::memcpy(into.key[v], old->key[w], sizeof old->key[w]);
            into.used[v] = old->used[w];
            into.rows[v] = old->rows[w];
            std::memcpy(into.count[v], old->count[w], sizeof old->count[w]);
        }
    }
    sets_ = to;
}

// The counts of a row drawn without the table, one row in 16 of a slice
// (so that the threads seldom meet on the sums). Once the rows so far have
// tested kProbeSamples samples with kPaysFrom steps a test, the later rows
// keep their counts; with less than half of that they stop looking. Which thread decides does not
// matter. Keeping the counts of the rest of a drawing costs it about what a drawing that finds
// nothing costs (docs/speed.md).
void CountTable::probe(int row_of_tile, const RowCounts& out) {
    if (row_of_tile != 0) {
        return;
    }
    const auto t = static_cast<std::uint64_t>(out.tested);
    const std::uint64_t all = probe_sums_.tested.fetch_add(t, std::memory_order_relaxed) + t;
    const std::uint64_t steps =
        probe_sums_.iterations.fetch_add(out.iter_sum, std::memory_order_relaxed) + out.iter_sum;
    if (all < kProbeSamples) {
        return;
    }
    // Orbits of less than half the steps are short for good: the rows are
    // no longer looked at.
    Probe open = Probe::Open;
    if (steps >= pays_from_ * all) {
        probe_.compare_exchange_strong(open, Probe::Keep, std::memory_order_relaxed);
    } else if (2 * steps < pays_from_ * all) {
        probe_.compare_exchange_strong(open, Probe::Aside, std::memory_order_relaxed);
    }
}

int CountTable::orbit_row(const RowSamples& in, const RowStride& next, RowCounts& out,
                          RowKernel kernel) {
    C3_ASSERT(kernel != nullptr, "a row is tested with the kernel its drawing chose");
    C3_ASSERT(in.n >= 0 && in.n <= kRowSamplesMax, "a row is one row of the kernels at most");
    const RowKernel test = kernel;
    // A limit below 1 still runs one iteration, which min(c, L) would not
    // give; a row that does not step is one sample. Neither is worth
    // keeping, nor are the counts of short orbits (end_drawing).
    Line line;
    if (sets_ == 0 || in.ITERMAX < 1 || in.n <= 0 || !line_of(in, next, line)) {
        test(in, out);
        return 0;
    }
    if (!use_) {
        const Probe p = probe_.load(std::memory_order_relaxed);
        if (p != Probe::Keep) {
            test(in, out);
            if (p == Probe::Open) {
                probe(line.row, out);
            }
            return 0;
        }
    }
    const int n = in.n;
    const int nv = (n + kVec - 1) / kVec;  // vectors of the row
    const std::int32_t L = in.ITERMAX;

    // The samples the row tests: a lane -1 a tested sample, 0 a skipped one
    // (and one past the row's end), and the same as bits.
    alignas(32) std::uint8_t skip_bytes[kRowSamplesMax];
    std::memcpy(skip_bytes, in.skip, static_cast<std::size_t>(n));
    std::memset(skip_bytes + n, 1, static_cast<std::size_t>(kRowSamplesMax - n));
    alignas(32) std::int32_t test_lanes[kRowSamplesMax];
    std::uint64_t tested[kRowSamplesMax / 64] = {};
    for (int v = 0; v < nv; ++v) {
        Vec4 t[4];
        for (int q = 0; q < 4; ++q) {
            const std::uint8_t* b = skip_bytes + kVec * v + 4 * q;
            t[q] = Vec4{b[0], b[1], b[2], b[3]} == 0;
            std::memcpy(test_lanes + kVec * v + 4 * q, &t[q], sizeof t[q]);
        }
        tested[v >> 2] |= std::uint64_t{bits(t)} << (kVec * (v & 3));
    }
    // Everything below looks only at the samples from the first tested one
    // to the last, and the vectors they lie in (v0 ... v1 - 1, samples at0
    // ... at1 - 1): beside first hits a row has only a few to test.
    int kt0 = -1, kt1 = -1;
    for (int w = 0; w < kRowSamplesMax / 64; ++w) {
        if (tested[w] != 0) {
            kt1 = 64 * w + 63 - std::countl_zero(tested[w]);
            if (kt0 < 0) {
                kt0 = 64 * w + std::countr_zero(tested[w]);
            }
        }
    }
    if (kt0 < 0) {
        out.tested = 0;
        out.iter_sum = 0;
        std::memset(out.kept, 0, sizeof out.kept);
        return 0;
    }
    const int v0 = kt0 / kVec, v1 = kt1 / kVec + 1;
    const int at0 = kVec * v0, at1 = kVec * v1;

    // What the table holds for the row, by sample: the runs that have a
    // sample the row tests copied, kUnknown elsewhere.
    const std::int64_t r0 = line.first_run(), r1 = line.last_run();
    int would = 0;  // tested samples whose tiles the table had to forget
    alignas(32) std::int32_t held[kRowSamplesMax];
    std::fill(held + at0, held + at1, kUnknown);
    for (std::int64_t r = r0; r <= r1; ++r) {
        int k0 = 0, k1 = 0;
        std::int32_t slot0 = 0;
        line.span(r, k0, k1, slot0);
        k0 = std::max(k0, kt0);
        k1 = std::min(k1, kt1);
        if (k0 > k1 || !any_bit(tested, k0, k1)) {
            continue;
        }
        line.key.run = r;
        const std::uint64_t h = hash_of(line.key);
        Set& s = set_of(set_, sets_, h);
        // The words of the run that hold samples of the row, read until
        // they are read whole: a row being written into the set meanwhile
        // (by another thread, for a few hundred nanoseconds) makes the
        // reader read again, a few times at most; then it takes nothing.
        const std::int32_t lo = std::min(slot0 + line.dir * k0, slot0 + line.dir * k1);
        const std::int32_t hi = std::max(slot0 + line.dir * k0, slot0 + line.dir * k1);
        std::uint64_t got[kWords];
        int w = -1;
        bool absent = false;  // the set has no tile of the key
        for (int tries = 0; tries < kReadTries; ++tries) {
            const std::uint32_t version = __atomic_load_n(&s.version, __ATOMIC_ACQUIRE);
            if ((version & 1) != 0) {
                spin_pause();
                continue;
            }
            w = way_of(s, words_of(line.key));
            absent = w < 0;
            if (w >= 0 && (load_relaxed(s.rows[w]) >> line.row & 1) == 0) {
                w = -1;
            }
            if (w >= 0) {
                const std::uint64_t* words = s.count[w][line.row];
                for (int i = lo >> 1; i <= hi >> 1; ++i) {
                    got[i] = load_relaxed(words[i]);
                }
            }
            __atomic_thread_fence(__ATOMIC_ACQUIRE);
            if (__atomic_load_n(&s.version, __ATOMIC_RELAXED) == version) {
                break;
            }
            w = -2;  // read again
            absent = false;
        }
        if (absent && ghosts_ && ghost_has(load_relaxed(ghosts_[ghost_at(h)]), h, line.row)) {
            would += bits_in(tested, k0, k1);  // a tile it had to forget held the row
        }
        if (w < 0) {
            continue;
        }
        store_relaxed(s.used[w], drawing_);
        // The rows drawn next lie in the same tile mostly: the next row of
        // the slice, and the one four rows back, which the wave sweep's
        // thread draws in its next block (blocks of four rows, from the
        // bottom of its range up). Their parts of the run are fetched while
        // this row is drawn.
        for (const int nr : {line.row + line.ydir, line.row - 4 * line.ydir}) {
            if (nr >= 0 && nr < kCountRows) {
                for (int i = lo >> 1; i <= (hi >> 1) + 7; i += 8) {
                    __builtin_prefetch(&s.count[w][nr][std::min(i, hi >> 1)]);
                }
            }
        }
        std::int32_t run[kCountRun];
        std::memcpy(run + (lo & ~1), got + (lo >> 1),
                    8 * static_cast<std::size_t>((hi >> 1) - (lo >> 1) + 1));
        if (line.dir > 0) {
            std::memcpy(held + k0, run + lo, sizeof(std::int32_t) * (k1 - k0 + 1));
        } else {
            for (int k = k0; k <= k1; ++k) {
                held[k] = run[slot0 - k];
            }
        }
    }

    // Vector by vector: the count of every sample that the table answers
    // for this limit (a count c below the limit it was tested with:
    // min(c, L); one that reached B >= L: L), and which of the tested ones
    // it does not answer (lanes -1 in miss).
    const Vec4 lim = Vec4{} + L;
    const Vec4 reached = Vec4{} - L;
    alignas(32) std::int32_t miss[kRowSamplesMax];
    std::uint64_t missed[kRowSamplesMax / 64] = {};
    for (int v = v0; v < v1; ++v) {
        Vec4 m[4];
        for (int q = 0; q < 4; ++q) {
            const int at = kVec * v + 4 * q;
            const Vec4 h = load(held + at);
            const Vec4 escaped = h >= 0;
            const Vec4 known = escaped | ((h <= reached) & (h != kUnknown));
            const Vec4 c = (escaped & (h < lim ? h : lim)) | (~escaped & lim);
            m[q] = load(test_lanes + at) & ~known;
            std::memcpy(out.it + at, &c, sizeof c);
            std::memcpy(miss + at, &m[q], sizeof m[q]);
        }
        missed[v >> 2] |= std::uint64_t{bits(m)} << (kVec * (v & 3));
    }
    int n_tested = 0, n_missed = 0;
    for (int w = 0; w < kRowSamplesMax / 64; ++w) {
        n_tested += std::popcount(tested[w]);
        n_missed += std::popcount(missed[w]);
    }

    if (n_missed > 0) {
        // The samples left, tested with every count handed back, and
        // merged into the counts and into what the table holds.
        alignas(32) std::uint8_t rest_skip[kRowSamplesMax];
        std::memset(rest_skip, 1, static_cast<std::size_t>(n));
        for (int k = at0; k < std::min(at1, n); ++k) {
            rest_skip[k] = static_cast<std::uint8_t>(miss[k] + 1);
        }
        RowSamples rest = in;
        rest.skip = rest_skip;
        rest.keep_min = 0;
        rest.keep_max = INT32_MAX;
        RowCounts fresh;
        test(rest, fresh);
        for (int at = at0; at < at1; at += 4) {
            const Vec4 m = load(miss + at);
            const Vec4 f = load(fresh.it + at);
            const Vec4 c = (m & f) | (~m & load(out.it + at));
            const Vec4 h = (m & (f < lim ? f : reached)) | (~m & load(held + at));
            std::memcpy(out.it + at, &c, sizeof c);
            std::memcpy(held + at, &h, sizeof h);
        }
        // Into the table: the counts just tested, in the runs that have any.
        for (std::int64_t r = r0; r <= r1; ++r) {
            int k0 = 0, k1 = 0;
            std::int32_t slot0 = 0;
            line.span(r, k0, k1, slot0);
            k0 = std::max(k0, kt0);
            k1 = std::min(k1, kt1);
            if (k0 > k1 || !any_bit(missed, k0, k1)) {
                continue;
            }
            line.key.run = r;
            Set& s = set_of(set_, sets_, hash_of(line.key));
            lock(s);
            const KeyWords key = words_of(line.key);
            int w = way_of(s, key);
            if (w < 0) {
                // The place used longest ago (a free one has never been
                // used), with none of its rows written yet. One used in
                // this drawing or the one before says the table lacks room.
                w = load_relaxed(s.used[0]) <= load_relaxed(s.used[1]) ? 0 : 1;
                const std::uint32_t last = load_relaxed(s.used[w]);
                if (last != 0 && last + 1 >= drawing_) {
                    crowded_.tiles.fetch_add(1, std::memory_order_relaxed);
                }
                if (last != 0 && ghosts_) {
                    TileKey gone;
                    std::memcpy(&gone, s.key[w], sizeof gone);
                    const std::uint64_t g = hash_of(gone);
                    store_relaxed(ghosts_[ghost_at(g)], ghost_of(g, load_relaxed(s.rows[w])));
                }
                for (int i = 0; i < kKeyWords; ++i) {
                    store_relaxed(s.key[w][i], key.w[i]);
                }
                store_relaxed(s.rows[w], 0u);
            }
            store_relaxed(s.used[w], drawing_);
            // The run as it is, the counts just tested put in, written back
            // in whole words: the words the row has samples in, or the
            // whole run when the row has none written yet.
            const std::uint32_t rows = load_relaxed(s.rows[w]);
            const std::uint32_t bit = 1u << line.row;
            const std::int32_t lo = std::min(slot0 + line.dir * k0, slot0 + line.dir * k1);
            const std::int32_t hi = std::max(slot0 + line.dir * k0, slot0 + line.dir * k1);
            const int i0 = (rows & bit) != 0 ? lo >> 1 : 0;
            const int i1 = (rows & bit) != 0 ? hi >> 1 : kWords - 1;
            std::uint64_t* words = s.count[w][line.row];
            std::uint64_t run[kWords];
            for (int i = i0; i <= i1; ++i) {
                run[i] = (rows & bit) != 0 ? load_relaxed(words[i]) : kUnknownWord;
            }
            std::int32_t counts[kCountRun];
            std::memcpy(counts, run, sizeof counts);
            if (line.dir > 0) {
                std::int32_t* to = counts + slot0;
                for (int k = k0; k <= k1; ++k) {
                    to[k] = (miss[k] & held[k]) | (~miss[k] & to[k]);
                }
            } else {
                for (int k = k0; k <= k1; ++k) {
                    std::int32_t& to = counts[slot0 - k];
                    to = (miss[k] & held[k]) | (~miss[k] & to);
                }
            }
            std::memcpy(run, counts, sizeof counts);
            for (int i = i0; i <= i1; ++i) {
                store_relaxed(words[i], run[i]);
            }
            store_relaxed(s.rows[w], rows | bit);
            unlock(s);
        }
    }

    // What orbit_row hands back for in: which tested samples are kept, and
    // the sum of the counts.
    const Vec4 keep_min = Vec4{} + in.keep_min;
    const Vec4 keep_max = Vec4{} + in.keep_max;
    std::uint64_t kept[kRowSamplesMax / 64] = {};
    VecWide sum{};
    for (int v = v0; v < v1; ++v) {
        Vec4 keep[4];
        for (int q = 0; q < 4; ++q) {
            const int at = kVec * v + 4 * q;
            const Vec4 c = load(out.it + at);
            const Vec4 test = load(test_lanes + at);
            keep[q] = test & (c >= keep_min) & (c <= keep_max);
            sum += __builtin_convertvector(test & c, VecWide);
        }
        kept[v >> 2] |= std::uint64_t{bits(keep)} << (kVec * (v & 3));
    }
    std::uint64_t iter_sum = 0;
    for (int l = 0; l < 4; ++l) {
        iter_sum += static_cast<std::uint64_t>(sum[l]);
    }
    if (would > 0) {
        crowded_.ghost_hits.fetch_add(static_cast<std::uint64_t>(would), std::memory_order_relaxed);
    }
    std::memcpy(out.kept, kept, sizeof out.kept);
    out.tested = n_tested;
    out.iter_sum = iter_sum;
    return n_tested - n_missed;
}
