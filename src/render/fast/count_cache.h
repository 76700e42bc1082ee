// The escape counts of the samples tested for recent views, so that a view
// moved by whole sample steps takes most of its counts from there instead of
// iterating again (explore mode, the walk benchmark).
//
// An orbit test is a pure function of the sample's 16-bit coordinates (Re a,
// Im a, Re b, Im b), the iteration limit and the orbit rule. The cache keeps
// counts by lattice line: the samples of a row lie on the line Im a = AI,
// b = BR + i BI, with Re a on the lattice phase + n |XSTEP|, and a run of
// kCountRun of them (n = 128 r ... 128 r + 127) is one entry, keyed by
// exactly what decides its counts (AI, BR, BI, |XSTEP|, phase, r, the orbit
// rule). A view moved by a whole number of steps has its samples on the same
// lines and lattices, so its rows find the runs of the views before; the
// counts are the same whatever the direction signs, ITERMIN or COLSTEP.
//
// What a sample holds does not depend on the limit either: a count c below
// the limit it was tested with is the step at which the orbit escaped (or 0
// when the set-up failed), and the count is min(c, L) for any limit L; a
// count that reached limit B says only that the orbit went on for B steps,
// which gives L for any L <= B and nothing for a higher one. So a view whose
// limit went down takes every count it finds, and one whose limit went up
// tests again only the samples that had reached the old one.
//
// Memory: a fixed table of sets of two runs each, set by a hash of the key,
// allocated at once (the system gives its pages as they are first written).
// A run that does not find its key in its set takes the place of the one of
// the two used by the older drawing (the cache counts drawings): it forgets
// what was used longest ago. Each set has a small lock, held while a row
// copies its counts out or writes them in (a few hundred bytes); the rows
// that the wave sweep draws at the same moment lie on different lines, and
// hardly ever meet in one set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/fast/orbit.h"

// The setting: how much memory the cache may take, in MiB; 0 turns reuse
// off. Read from the environment by whoever makes the cache.
struct CountCacheSetting {
    const char* name = "CUBIC3D_REUSE_MIB";
    std::size_t default_mib = 256;
    std::size_t max_mib = 65536;
};
inline constexpr CountCacheSetting kCountCacheSetting;

// The setting's value for the text of the variable: the default when it is
// empty, nothing when it is not a whole number from 0 to max_mib.
std::optional<std::size_t> count_cache_mib_of(std::string_view text);
// The setting as the environment gives it, in bytes; a value it does not
// take ends the program with exit code 2 and a line naming what it takes.
std::size_t count_cache_bytes_setting();

constexpr int kCountRun = 128;  // samples of one run of a lattice line
constexpr int kCountRows = 16;  // runs of a tile: the same run of 16 lines one after the other

class CountCache {
  public:
    // A cache of at most bytes of memory (0: one that keeps nothing). When
    // the memory cannot be had, it keeps nothing either. pays_from: see
    // end_drawing (0: always used).
    explicit CountCache(std::size_t bytes, std::uint64_t pays_from = kPaysFrom);
    ~CountCache();
    CountCache(const CountCache&) = delete;
    CountCache& operator=(const CountCache&) = delete;

    // Before every drawing that uses the cache, never while one runs: the
    // runs it uses from then on count as the newest.
    void begin_drawing() { ++drawing_; }
    // After it, with its counts: whether the next drawing uses the cache.
    // Where orbits end after a few steps (the built-in pictures, some ten
    // steps a test at most), a test costs less than looking its count up
    // and keeping it, and the rows then test every sample, as without a
    // cache; from kPaysFrom steps a test on, they use it.
    void end_drawing(std::uint64_t tested, std::uint64_t iterations) {
        on_ = iterations >= pays_from_ * tested;
    }
    static constexpr std::uint64_t kPaysFrom = 16;
    // Whether the rows of the drawing use the cache.
    bool on() const { return on_; }
    // Forget everything (the next drawing uses the cache).
    void clear();
    // How many samples the cache can hold.
    std::size_t capacity() const { return sets_ * 2 * kCountRows * kCountRun; }

    // What orbit_row(in, out) gives, with the counts taken from the cache
    // where it has them; the counts it had to test are kept for later.
    // YSTEP is the step of Im a from one row of the slice to the next: the
    // rows of one lattice of Im a are kept together. Returns how many counts
    // it took. Any number of threads may call it at once.
    int orbit_row(const OrbitRowIn& in, std::int16_t YSTEP, OrbitRowOut& out);

    // A set of the table: two runs and what tells them apart.
    struct Set;
    static constexpr std::size_t kSetBytes =
        128 + 2 * kCountRows * kCountRun * sizeof(std::int16_t);

  private:
    std::byte* memory_ = nullptr;  // as allocated
    Set* set_ = nullptr;           // aligned to a cache line
    std::size_t bytes_ = 0;        // of the sets
    std::size_t sets_ = 0;
    std::uint32_t drawing_ = 1;
    std::uint64_t pays_from_;
    bool on_ = true;
};
