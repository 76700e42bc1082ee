// The count table: the escape counts of the samples tested for recent
// views, so that a view moved by whole sample steps takes most of its
// counts from there instead of iterating again (explore mode, the walk
// benchmark).
//
// An orbit test is a pure function of the sample's four coordinates (Re a,
// Im a, Re b, Im b) at the picture's width, the iteration limit and the
// orbit rule. The table keeps counts by lattice line: the samples of a row
// lie on a line, origin + m step (its parameters' steps along the row, the
// first that steps made positive, and the origin the sample of the line
// whose first stepping parameter lies in 0 ... step - 1); a run is
// kCountRun of them (m = 128 r ... 128 r + 127), and a tile the same run
// of kCountRows lines that lie next to each other on their own lattice
// across the rows (the lines' origins base + l ystep, l = 16 t ... 16 t +
// 15, ystep the parameters' steps from one row of a slice to the next). A
// tile is keyed by exactly what decides its counts (the width, both
// lattices, r, t and the orbit rule). A view moved by whole steps has its
// samples on the same lattices, so its rows find the tiles of the views
// before; the counts are the same whatever the direction signs, ITERMIN or
// COLSTEP. A zoom changes the steps, a step of the fixed parameter the
// base, another width or orbit rule the key: such a view finds nothing
// until it has been drawn once.
//
// What a sample holds does not depend on the limit either: a count c below
// the limit it was tested with is the step at which the orbit escaped (or 0
// when the set-up failed), and the count is min(c, L) for any limit L; a
// count that reached limit B says only that the orbit went on for B steps,
// which gives L for any L <= B and nothing for a higher one. So a view whose
// limit went down takes every count it finds, and one whose limit went up
// tests again only the samples that had reached the old one.
//
// Memory: a table of sets of two tiles each (16 KiB and a header), set by
// a hash of the key. A tile that does not find its key in its set takes the
// place of the one of the two used by the older drawing (the table counts
// drawings): it forgets what was used longest ago. Counts are kept in 32
// bits, as the limits go up to 1 000 000. The wave sweep's threads
// share it: a row that stores counts locks the set for the copy of its part
// of a run; a row that looks counts up takes no lock, and reads again when
// the set was written meanwhile (a version tells it).
//
// The table starts small (kStartBytes) and grows, between drawings, only
// while it pays: after a drawing of long orbits (a heavy picture: the
// built-in ones' tests are short, and the memory a view of theirs would
// take is more than its tests save) that took counts from it, or would have
// taken them from tiles it had to forget (it keeps a ghost of each: a few
// bits of the key, and which rows it held), and had to forget tiles of the drawings just before
// for want of room, it takes as many times the sets as that drawing
// wanted, up to the size it was made with. The memory for that size is reserved at once but not
// used (the system gives the pages as they are first written), so a size that cannot be had is
// known at once, and a large one costs nothing until it is used.
//
// A drawing that has the first hits of the one before as well
// (render/fast/first_hits.h), as a view moved from that one by whole steps
// has, knows the outcome of every sample that one tested: only its other
// samples come here.
//
// Where orbits end after a few steps (the built-in pictures), looking a
// count up and keeping it costs about what the test does, and memory is
// slower than the test: after a drawing of fewer than kPaysFrom steps a
// test the next one does without the table (end_drawing). A drawing that
// does without it still looks at its rows as they come: once their orbits
// have been long, its later rows keep their counts, so that the next
// drawing, which uses the table again, finds them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "volume/row_samples.h"

constexpr int kCountRun = 128;  // samples of one run of a lattice line
constexpr int kCountRows = 16;  // runs of a tile: the same run of 16 lines one after the other

class CountTable {
  public:
    // A table of at most bytes of memory (0: one that keeps nothing), of
    // kStartBytes to start with. When the memory cannot be had, it keeps
    // nothing either. pays_from: see end_drawing; the first drawing does
    // without the table unless it is 0 (always used), so that a view drawn
    // once costs what it costs without.
    explicit CountTable(std::size_t bytes, std::uint64_t pays_from = kPaysFrom);
    ~CountTable();
    CountTable(const CountTable&) = delete;
    CountTable& operator=(const CountTable&) = delete;

    // Before every drawing that uses the table, never while one runs: the
    // runs it uses from then on count as the newest. beside_hits: the
    // drawing takes most of its samples from the first hits of the one
    // before, and only the others go through the table.
    void begin_drawing(bool beside_hits = false) {
        ++drawing_;
        use_ = beside_hits ? long_ : on_;
        probe_sums_.tested.store(0, std::memory_order_relaxed);
        probe_sums_.iterations.store(0, std::memory_order_relaxed);
        probe_.store(beside_hits ? Probe::Aside : Probe::Open, std::memory_order_relaxed);
    }
    // After it, with the counts of its tests (those not known from first
    // hits) and how many of them it took from the table (reused): whether
    // the next drawing uses the table, and whether the table grows. Where
    // orbits end after a step or two (built-in pictures 1 to 4 and 7), a
    // test costs less than looking its count up and keeping it, and the
    // rows then test every sample, as without a table; from kPaysFrom steps
    // a test on, they use it. Beside first hits a row has only a few samples
    // to test, and looking them up costs nearly what a whole row does: from
    // kPaysBesideHits on. docs/speed.md has the pictures' figures. The
    // table grows after a drawing of kPaysBesideHits steps a test or more
    // that took at least one in kGrowsFrom of its counts from it (or from
    // the ghosts of tiles it forgot) and lacked room (see the top).
    void end_drawing(std::uint64_t tested, std::uint64_t iterations, std::uint64_t reused);
    static constexpr std::uint64_t kPaysFrom = 5;
    static constexpr std::uint64_t kPaysBesideHits = 64;
    static constexpr std::uint64_t kGrowsFrom = 64;
    static constexpr std::size_t kStartBytes = std::size_t{1} << 20;
    static constexpr std::size_t kGhosts = std::size_t{1} << 16;  // of forgotten tiles
    // The tested samples of the rows looked at before a drawing that does
    // without the table may keep its later rows' counts.
    static constexpr std::uint64_t kProbeSamples = 16384;
    // Whether the rows of the drawing use the table.
    bool on() const { return use_; }
    // Forget everything, as a new table.
    void clear();
    // How many samples the table can hold now, and at most.
    std::size_t capacity() const { return sets_ * 2 * kCountRows * kCountRun; }
    std::size_t capacity_most() const { return sets_most_ * 2 * kCountRows * kCountRun; }

    // Each parameter's step from one row of a slice to the next (Re a, Im
    // a, Re b, Im b), in units of the row's width.
    using RowStride = std::array<std::int64_t, 4>;

    // What kernel(in, out) gives, with the counts taken from the table
    // where it has them; the counts it had to test (with kernel) are kept
    // for later. next is the step to the next row of the slice: the rows of
    // one lattice across them are kept together. Returns how many counts
    // it took. Any number of threads may call it at once.
    int orbit_row(const RowSamples& in, const RowStride& next, RowCounts& out, RowKernel kernel);

    // A set of the table: two runs and what tells them apart.
    struct Set;
    static constexpr std::size_t kSetBytes =
        320 + 2 * kCountRows * kCountRun * sizeof(std::int32_t);

  private:
    std::byte* memory_ = nullptr;  // as allocated
    Set* set_ = nullptr;           // aligned to a cache line
    std::size_t bytes_ = 0;        // allocated
    std::size_t sets_ = 0;         // in use
    std::size_t sets_most_ = 0;    // the table grows to sets_ 2^k <= sets_most_
    std::uint32_t drawing_ = 1;
    std::uint64_t pays_from_;
    bool on_;    // the next drawing uses the table
    bool long_;  // the next drawing beside first hits uses it
    bool use_;   // this drawing uses it
    // The rows of a drawing without the table so far (one in 16): whether
    // the later rows keep their counts (Keep), not (Aside) or are still
    // looked at (Open), and what they tested, on a line of its own, so that
    // the rows that read probe_ do not wait for the rows that add to it.
    enum class Probe { Open, Keep, Aside };
    std::atomic<Probe> probe_{Probe::Open};
    struct alignas(64) ProbeSums {
        std::atomic<std::uint64_t> tested{0}, iterations{0};
    };
    ProbeSums probe_sums_;
    void probe(int row_of_tile, const RowCounts& out);
    // Since the last drawing ended: tiles of this drawing or the one before
    // that a new tile took the place of, and tested samples whose tile the
    // ghosts tell was forgotten.
    struct alignas(64) Crowded {
        std::atomic<std::uint64_t> tiles{0}, ghost_hits{0};
    };
    Crowded crowded_;
    // Half the hash of the key of each tile forgotten and which of its rows
    // were written, by the other half (none when the table cannot grow).
    std::unique_ptr<std::uint64_t[]> ghosts_;
    // sets_ factor sets: set s moves to one of s factor ... s factor +
    // factor - 1, as the hash of its keys says.
    void grow(std::size_t factor);
};
