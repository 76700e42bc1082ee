// The first hits: what the last drawing saw along every line of sight: the
// slice that plotted each view position and the count of the sample it
// plotted there. A view moved by whole sample steps has most of its samples
// in common with that drawing, and of those it knows more than their counts:
// a sample that was tested then (no slice above it had plotted its
// position) and not plotted there is not plotted now either, and one that
// was plotted has the count kept here. Only the samples that the drawing
// before never tested (new to the cube, or hidden then) need a count from
// the count table or a test. The wave sweep (render/fast/wave_sweep.cpp)
// keeps the map at the end of every drawing whose context has first hits
// (render/context.h) and reads it in the next.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/check.h"
#include "common/consts.h"
#include "render/fast/vec16.h"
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
// lie on interleaved, by VX: view position (VX, VY) at
// ((VX - 2 VY + kOwnLine0) div 2) 512 + VX, so that sample PX of row PY of
// slice PZ lies at (PY + PZ + kOwnLine0 / 2) 512 + PX + PY, the samples of
// a row one after the other.
static_assert(kOwnLine0 % 2 == 0 && kOwnLines % 2 == 0);

struct FirstHits {
    FirstHits() { plan.reserve(PMAX); }
    // By view position, interleaved as above: PZ + 1 of the slice that
    // plotted it, 0 for none; and that sample's count.
    std::vector<std::int16_t> own = std::vector<std::int16_t>(kOwnSize);
    std::vector<std::int32_t> count = std::vector<std::int32_t>(kOwnSize);
    // The drawing's slices, top down, and the lowest slice it ended: a
    // drawing stopped early tested nothing below (PLEN when it ended none).
    std::vector<SlicePlan> plan;
    int lowest_pz = 0;
    bool valid = false;  // a drawing has left its map
};

// What the drawing before tells a row (fast_row's PriorAdapter): this
// drawing's sample (PX, PY, PZ) is that drawing's (PX + sx, PY + sy, PZ +
// sz), with the same coordinates, limits and orbit rule, wherever that one
// lay in its cube and in a slice it drew and ended (usable). It was tested
// then when no slice above it had plotted its position: its outcome is
// then known.
struct PriorRows {
    const std::int16_t* own = nullptr;  // FirstHits::own; null: nothing known
    const std::int32_t* count = nullptr;
    int sx = 0, sy = 0, sz = 0;
    std::array<bool, PMAX> usable{};  // by PZ of this drawing

    // The samples of a row lie one after the other there, and
    // sixteen at a time are looked at without a branch. hid and skip have
    // room for PLEN rounded up to 16.
    int row(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, const std::uint8_t* hid,
            std::uint8_t* skip, std::uint64_t* plotted, std::int32_t* it, int& rest) const {
        const int PYo = PY + sy;
        if (own == nullptr || !usable[static_cast<std::size_t>(PZ)] || PYo < 0 || PYo >= PLEN) {
            return 0;
        }
        const int PZo = PZ + sz;
        const int px0 = std::max(0, -sx);
        const int px1 = std::min<int>(PLEN, PLEN - sx);
        // Sample PX of the row at row0 + PX; those outside the cube before
        // are never known.
        const std::ptrdiff_t row0 = (PYo + PZo + kOwnLine0 / 2) * 512 + PYo + sx;
        C3_ASSERT(PLEN <= PMAX && PZo >= 0 && PZo < PLEN, "a known sample lies in the cube before");
        C3_ASSERT(row0 + px0 >= 0 && row0 + px1 <= kOwnSize,
                  "the first hits of a row lie in the map");
        constexpr std::int16_t kNever = 0x7FFF;  // above every PZ + 1
        alignas(16) std::int16_t o[PMAX + 16];
        std::fill(o, o + px0, kNever);
        std::memcpy(o + px0, own + row0 + px0,
                    sizeof(std::int16_t) * static_cast<std::size_t>(px1 - px0));
        std::fill(o + px1, o + PMAX + 16, kNever);
        using vec16::Bytes;
        using vec16::Vec8;
        const Vec8 self = Vec8{} + static_cast<std::int16_t>(PZo + 1);
        std::uint64_t known[PMAX / 64] = {};
        std::uint64_t left[PMAX / 64] = {};  // to test
        std::memset(plotted, 0, sizeof(std::uint64_t) * (PMAX / 64));
        for (int k = 0; k < PLEN; k += 16) {
            const Vec8 lo = vec16::load(o + k), hi = vec16::load(o + k + 8);
            Bytes h;
            std::memcpy(&h, hid + k, sizeof h);
            const Bytes seen = vec16::pack(lo <= self, hi <= self);  // tested then
            const std::uint64_t free = ~vec16::bits(reinterpret_cast<Bytes>(h != 0)) & 0xFFFFu;
            const std::uint64_t seen_bits = vec16::bits(seen);
            known[k >> 6] |= (seen_bits & free) << (k & 63);
            left[k >> 6] |= (~seen_bits & free) << (k & 63);
            plotted[k >> 6] |= (vec16::bits(lo == self, hi == self) & free) << (k & 63);
            const Bytes sk = h | (seen & 1);
            std::memcpy(skip + k, &sk, sizeof sk);
        }
        int n = 0;
        rest = 0;
        for (int w = 0; w < PMAX / 64; ++w) {
            n += vec16::bit_count(known[w]);
            rest += vec16::bit_count(left[w]);
            for (std::uint64_t b = plotted[w]; b != 0; b &= b - 1) {
                const int k = 64 * w + std::countr_zero(b);
                it[k] = count[row0 + k];
            }
        }
        return n;
    }
};

// How the samples of plan lie on those of the drawing whose first hits are
// hits (null: none), for the rows of a drawing of plan: a whole number of
// steps along each axis, the same width, steps, limits and orbit rule, and
// each slice's samples those of the slice it lies on. Nothing known when
// they do not.
PriorRows prior_rows(const std::vector<SlicePlan>& plan, const FirstHits* hits);

// What a drawing of plan saw, for the next one: the owner map own (marks
// base + PZ + 1; anything up to base is an earlier picture's), the counts
// cnt of its points at the same places, and the lowest slice it ended.
void keep_first_hits(FirstHits& hits, const std::uint16_t* own, const std::int32_t* cnt, int base,
                     const std::vector<SlicePlan>& plan, int lowest_pz);
