// What the last drawing with a CountCache saw along every line of sight: the
// slice that plotted each view position and the count of the sample it
// plotted there. A view moved by whole sample steps has most of its samples
// in common with that drawing, and of those it knows more than their counts:
// a sample that was tested then (no slice above it had plotted its
// position) and not plotted there is not plotted now either, and one that
// was plotted has the count kept here. Only the samples that the drawing
// before never tested (new to the cube, or hidden then) need a count from
// the cache or a test. The wave sweep (render/fast/wave_sweep.cpp) keeps
// the map at the end of every drawing with a cache and reads it in the next.
#pragma once

#include <cstdint>
#include <vector>

#include "common/consts.h"
#include "volume/sweep_slice.h"

// The owner map of the wave sweep, and the first hits in the same layout:
// view position (VX, VY) at line VX - 2 VY (VX and that line have the same
// parity), entry VX div 2, so that the samples of a row lie on two lines
// next to each other. A few lines to spare on both sides.
constexpr int kOwnLine0 = 2 * 128 + 10;                        // line of VX - 2 VY = 0
constexpr int kOwnLines = kOwnLine0 + 511 + 2 * 383 + 1 + 10;  // up to VX 511, VY -383
constexpr int kOwnSize = kOwnLines * 256;

inline std::int32_t own_idx(std::int16_t VX, std::int16_t VY) {
    return (std::int32_t{VX} - 2 * std::int32_t{VY} + kOwnLine0) * 256 + (std::int32_t{VX} >> 1);
}

// The first hits keep the two lines of the owner map that a row's samples
// lie on interleaved, by VX: sample PX of row PY of slice PZ at
// (PY + PZ + kOwnLine0 / 2) 512 + PX + PY, the samples of a row one after
// the other.
inline std::int32_t hit_idx(std::int16_t VX, std::int16_t VY) {
    return ((std::int32_t{VX} - 2 * std::int32_t{VY} + kOwnLine0) >> 1) * 512 + VX;
}
static_assert(kOwnLine0 % 2 == 0 && kOwnLines % 2 == 0);

struct FirstHits {
    FirstHits() { plan.reserve(PMAX); }
    // By view position (hit_idx): PZ + 1 of the slice that plotted it, 0
    // for none; and that sample's count. Made with the cache, before its
    // thread has the system give the table's pages: memory asked for
    // meanwhile would wait for that thread.
    std::vector<std::int16_t> own = std::vector<std::int16_t>(kOwnSize);
    std::vector<std::int16_t> count = std::vector<std::int16_t>(kOwnSize);
    // The drawing's slices, top down, and the lowest slice it ended: a
    // drawing stopped early tested nothing below (PLEN when it ended none).
    std::vector<SlicePlan> plan;
    int lowest_pz = 0;
    bool valid = false;  // a drawing has left its map
};
