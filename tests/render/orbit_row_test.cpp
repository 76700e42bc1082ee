// The orbit kernel's builds against orbit_at, row by row: random rows over
// the whole 16-bit range with every start and every parameter along the
// row, long orbits, the presets' frames and the edge rows.
// Natively with every build this processor runs; in the page's own build
// (tests/web, run under node) with the page's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "common/fixed.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "render/fast/orbit.h"
#include "support/orbit_row_model.h"
#include "support/sanitized.h"

namespace {

using RowFn = void (*)(const OrbitRowIn&, OrbitRowOut&);

struct Kernel {
    const char* name;
    RowFn fn;
};

// The builds this processor can run.
std::vector<Kernel> kernels() {
    std::vector<Kernel> k = {{"portable", orbit_row_portable},
                             {"the fastest", orbit_kernel(OrbitKernel::Fastest)},
                             {"16-bit lanes of 128 bits", orbit_row_pairs}};
    if (orbit_avx2_ok()) {
        k.push_back({"avx2", orbit_row_avx2});
        k.push_back({"avx2, 16-bit lanes", orbit_row_wide});
    }
    return k;
}

constexpr OrbitStart kStarts[] = {OrbitStart::MinusA, OrbitStart::FromB, OrbitStart::PlusA};

// Row r of a test along one of its parameters, by step: Re a, Im a, Re b,
// Im b, or Re b with Im b twice it.
void along(OrbitRowIn& in, int r, std::int16_t step) {
    in.XSTEP = 0;
    switch (r % 5) {
        case 0:
            in.XSTEP = step;
            break;
        case 1:
            in.ai_step = step;
            break;
        case 2:
            in.br_step = step;
            break;
        case 3:
            in.bi_step = step;
            break;
        default:
            in.br_step = step;
            in.bi_step = add16(step, step);
            break;
    }
}

}  // namespace

// Random rows over the whole 16-bit range of every input, with random
// hidden samples and every count handed back: a few million samples.
TEST(OrbitRow, EqualsOrbitForRandomRows) {
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<int> any16(kFixMin, kFixMax);
    std::vector<std::uint8_t> skip(kOrbitRowMax);
    const int rows = C3_SANITIZED ? 2000 : 20000;
    for (const Kernel& k : kernels()) {
        SCOPED_TRACE(k.name);
        for (int r = 0; r < rows; ++r) {
            OrbitRowIn in;
            in.n = static_cast<int>(rng() % (kOrbitRowMax + 1));
            in.XBEG = narrow16(any16(rng));
            // Small steps walk along the row, large ones jump around the
            // range.
            along(in, r, narrow16(any16(rng) >> (r % 12)));
            // A quarter of the rows near 0, where orbits run long.
            const int shrink = r % 4 == 0 ? 3 : 0;
            in.AI = narrow16(any16(rng) >> shrink);
            in.BR = narrow16(any16(rng) >> shrink);
            in.BI = narrow16(any16(rng) >> shrink);
            in.start = kStarts[r % 3];
            in.ITERMAX = r % 7 == 0 ? narrow16(any16(rng) % 64) : narrow16(11 + r % 40);
            for (std::uint8_t& s : skip) {
                s = rng() % 4 == 0 ? 1 : 0;
            }
            in.skip = skip.data();
            in.keep_min = narrow16(kFixMin);
            in.keep_max = narrow16(kFixMax);
            OrbitRowOut got_row;
            k.fn(in, got_row);
            ASSERT_TRUE(same_row(in, got_row, model_row(in)));
        }
    }
}

// Long orbits, where the 16-bit lanes carry most of the work: rows around a
// = 0, b = 0, where many orbits never escape, up to the largest limit, with
// random hidden samples and every count handed back.
TEST(OrbitRow, EqualsOrbitForLongOrbits) {
    std::mt19937 rng(400);
    std::uniform_int_distribution<int> near0(-2600, 2600);
    std::vector<std::uint8_t> skip(kOrbitRowMax);
    for (const std::int16_t ITERMAX : {std::int16_t{64}, std::int16_t{400}, narrow16(kFixMax)}) {
        const int rows =
            ITERMAX == narrow16(kFixMax) ? (C3_SANITIZED ? 2 : 8) : (C3_SANITIZED ? 20 : 100);
        for (int r = 0; r < rows; ++r) {
            OrbitRowIn in;
            in.n = r % 5 == 0 ? static_cast<int>(rng() % (kOrbitRowMax + 1)) : kOrbitRowMax;
            in.XBEG = narrow16(near0(rng) - 2048);
            in.AI = narrow16(near0(rng));
            in.BR = narrow16(near0(rng));
            in.BI = narrow16(near0(rng) / 4);
            along(in, r, narrow16(1 + rng() % 32));
            in.start = kStarts[r % 3];
            in.ITERMAX = ITERMAX;
            for (std::uint8_t& s : skip) {
                s = rng() % 8 == 0 ? 1 : 0;
            }
            in.skip = skip.data();
            in.keep_min = narrow16(kFixMin);
            in.keep_max = narrow16(kFixMax);
            const OrbitRowOut want_row = model_row(in);
            for (const Kernel& k : kernels()) {
                OrbitRowOut got_row;
                k.fn(in, got_row);
                ASSERT_TRUE(same_row(in, got_row, want_row)) << k.name;
            }
        }
    }
}

// Along the frames of the seven presets (every row of every seventh slice,
// both PLEN of the sizes that matter most), handing back only the counts that
// the picture plots, as the renderer asks; every other row from +a.
TEST(OrbitRow, EqualsOrbitAlongThePresetFrames) {
    std::vector<std::uint8_t> skip(kOrbitRowMax, 0);
    for (const std::int16_t PLEN : {std::int16_t{238}, std::int16_t{256}}) {
        for (int n = 1; n <= 7; ++n) {
            PictureParams p = preset(n);
            const FixedFrame f = frame_of(p, PLEN);
            for (int PZ = PLEN - 1; PZ >= 0; PZ -= C3_SANITIZED ? 37 : 7) {
                const std::int16_t BR = narrow16(static_cast<std::int32_t>(f.ZBEG + PZ * f.ZSTEP));
                for (int PY = 0; PY < PLEN; PY += C3_SANITIZED ? 5 : 1) {
                    OrbitRowIn in;
                    in.n = PLEN;
                    in.XBEG = f.XBEG;
                    in.XSTEP = f.XSTEP;
                    in.AI = narrow16(static_cast<std::int32_t>(f.YBEG + PY * f.YSTEP));
                    in.BR = BR;
                    in.BI = n == 3 ? add16(BR, BR) : f.TBEG;
                    in.start = n == 7        ? OrbitStart::FromB
                               : PY % 2 == 1 ? OrbitStart::PlusA
                                             : OrbitStart::MinusA;
                    in.ITERMAX = p.ITERMAX;
                    in.skip = skip.data();
                    in.keep_min = p.ITERMIN;
                    in.keep_max = p.FILLED ? narrow16(kFixMax) : narrow16(p.ITERMAX - 1);
                    const OrbitRowOut want_row = model_row(in);
                    for (const Kernel& k : kernels()) {
                        OrbitRowOut got_row;
                        k.fn(in, got_row);
                        ASSERT_TRUE(same_row(in, got_row, want_row))
                            << k.name << ", picture " << n << ", PLEN " << PLEN << ", slice " << PZ
                            << ", row " << PY;
                    }
                }
            }
        }
    }
}

// The edges of a row: no samples, one, a whole row, everything hidden, the
// limit below 1 (one iteration all the same), a start point that escapes at
// once, counts that are kept only in a narrow band, and rows whose lanes
// all go on pass after pass, before or after lanes that end at once;
// from +a as well.
TEST(OrbitRow, EdgeRows) {
    struct EdgeCase {
        const char* what;
        int n;
        std::int16_t XBEG, XSTEP, AI, BR, BI;
        OrbitStart start;
        std::int16_t ITERMAX;
        int skip_every;  // 0: none hidden, 1: all hidden, k: every k-th
        std::int16_t keep_min, keep_max;
    };
    constexpr OrbitStart minus = OrbitStart::MinusA, from_b = OrbitStart::FromB,
                         plus = OrbitStart::PlusA;
    const EdgeCase cases[] = {
        {"no samples", 0, 0, 1, 0, 0, 0, minus, 11, 0, kFixMin, kFixMax},
        {"one sample at a = b = 0", 1, 0, 0, 0, 0, 0, minus, 11, 0, kFixMin, kFixMax},
        {"a whole row through 0", 256, -512, 4, 0, 0, 0, minus, 50, 0, kFixMin, kFixMax},
        {"every sample hidden", 256, -512, 4, 0, 0, 0, minus, 50, 1, kFixMin, kFixMax},
        {"every third hidden", 255, -5120, 41, 100, 200, 0, minus, 14, 3, kFixMin, kFixMax},
        {"ITERMAX 0 runs once", 64, -64, 2, 0, 0, 0, minus, 0, 0, kFixMin, kFixMax},
        {"ITERMAX negative runs once", 64, -64, 2, 0, 0, 0, minus, -5, 0, kFixMin, kFixMax},
        {"ITERMAX 1", 64, -4096, 128, 0, 1024, 0, minus, 1, 0, kFixMin, kFixMax},
        {"start point escapes", 40, 8192, 1, 0, 0, 0, minus, 11, 0, kFixMin, kFixMax},
        {"6 AR beyond 16 bits", 100, 5400, 3, 4729, 0, 0, minus, 11, 0, kFixMin, kFixMax},
        {"picture 7 from b, new point too big", 33, 0, 0, 0, 7782, 0, from_b, 11, 0, kFixMin,
         kFixMax},
        // From b = 6689 i (sr = 0, si = 10923) fr = -32769 - 3 Re(a^2) fits
        // for Re(a^2) <= -1 alone; from b = 6689 (sr = 10923, si = 0) fi =
        // -32769 + 3 Re(a^2) for Re(a^2) >= 1 alone. Re(a^2) runs through
        // both ends along the rows.
        {"from b, fr fits up to Re(a^2) = -1", 256, 0, 1, 100, 0, 6689, from_b, 11, 0, kFixMin,
         kFixMax},
        {"from b, fi fits from Re(a^2) = 1", 256, 0, 1, 0, 6689, 0, from_b, 11, 0, kFixMin,
         kFixMax},
        {"from +a, a whole row through 0", 256, -512, 4, 0, 0, 0, plus, 50, 0, kFixMin, kFixMax},
        {"from +a, start point escapes", 40, 8192, 1, 0, 0, 0, plus, 11, 0, kFixMin, kFixMax},
        {"from +a, AR of -32768 fails the set-up", 9, -32768, 1, 0, 0, 0, plus, 11, 0, kFixMin,
         kFixMax},
        {"from +a, 6 AR beyond 16 bits", 100, 5400, 3, 4729, 0, 0, plus, 11, 0, kFixMin, kFixMax},
        {"from +a, only counts 5 to 7 kept", 256, -6000, 47, -300, 1500, 0, plus, 14, 0, 5, 7},
        {"only counts 5 to 7 kept", 256, -6000, 47, -300, 1500, 0, minus, 14, 0, 5, 7},
        {"only the limit kept", 256, -2048, 16, 0, 0, 0, minus, 50, 5, 50, 50},
        {"nothing kept", 256, -2048, 16, 0, 0, 0, minus, 50, 0, 1, 0},
        {"every lane runs to the limit", 256, 0, 0, 0, 0, 0, minus, 50, 0, kFixMin, kFixMax},
        {"ends at once, then runs to the limit", 256, 12288, -48, 0, 0, 0, minus, 50, 0, kFixMin,
         kFixMax},
        {"runs to the limit, then ends at once", 253, 48, 48, 0, 0, 0, minus, 50, 7, kFixMin,
         kFixMax},
    };
    std::vector<std::uint8_t> skip(kOrbitRowMax);
    for (const EdgeCase& c : cases) {
        for (int k = 0; k < kOrbitRowMax; ++k) {
            skip[static_cast<std::size_t>(k)] =
                c.skip_every == 1 || (c.skip_every > 1 && k % c.skip_every == 0) ? 1 : 0;
        }
        OrbitRowIn in;
        in.n = c.n;
        in.XBEG = c.XBEG;
        in.XSTEP = c.XSTEP;
        in.AI = c.AI;
        in.BR = c.BR;
        in.BI = c.BI;
        in.start = c.start;
        in.ITERMAX = c.ITERMAX;
        in.skip = skip.data();
        in.keep_min = c.keep_min;
        in.keep_max = c.keep_max;
        const OrbitRowOut want_row = model_row(in);
        for (const Kernel& k : kernels()) {
            OrbitRowOut got_row;
            // Garbage in what orbit_row must overwrite.
            std::memset(got_row.kept, 0xA5, sizeof got_row.kept);
            k.fn(in, got_row);
            EXPECT_TRUE(same_row(in, got_row, want_row)) << c.what << ", " << k.name;
        }
    }
}
