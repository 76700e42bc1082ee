// The table of escape counts: every row drawn with it hands back what the
// orbit test gives sample by sample, whatever the table held before, and it
// takes counts only where they are exact.
#include "render/fast/count_table.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "common/state.h"
#include "common/units.h"
#include "common/width.h"
#include "explore/view.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "render/fast/row_kernels.h"
#include "render/sweep.h"
#include "support/row_counts.h"
#include "volume/drawing.h"
#include "volume/orbit.h"

namespace {

// A 16-bit row near a = 0, b = 0, where orbits run long, Re a along it,
// with every count handed back.
RowSamples row_near_zero(int n, std::int64_t XBEG, std::int64_t XSTEP, std::int32_t ITERMAX,
                         const std::uint8_t* skip) {
    RowSamples in;
    in.n = n;
    in.AR = {XBEG, XSTEP};
    in.AI = {300, 0};
    in.BR = {-200, 0};
    in.BI = {100, 0};
    in.ITERMAX = ITERMAX;
    in.skip = skip;
    in.keep_min = 0;
    in.keep_max = INT32_MAX;
    return in;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;
// The step to the next row: Im a by 1, every Im a of the tests on one
// lattice.
constexpr CountTable::RowStride kNext = {0, 1, 0, 0};
// The kernel the rows test their samples with.
const RowKernel kFastest = row_kernel(16);

// Parameter p of a row.
RowParam& param(RowSamples& in, int p) {
    return p == 0 ? in.AR : p == 1 ? in.AI : p == 2 ? in.BR : in.BI;
}

// The row moved along its line by d steps.
RowSamples moved_by(RowSamples in, std::int64_t d) {
    for (int p = 0; p < 4; ++p) {
        RowParam& r = param(in, p);
        r.start = wrap_width(static_cast<std::uint64_t>(r.start) +
                                 static_cast<std::uint64_t>(d) * static_cast<std::uint64_t>(r.step),
                             in.bits);
    }
    return in;
}

}  // namespace

// Random rows over the whole range at every width, any parameter along
// them (and Im b twice Re b), each drawn with the table at its own place
// and again moved by a few steps along its line, with other hidden
// samples, limits and keep ranges: the table's answers are always exact,
// and a row drawn the second time takes every count it had.
TEST(CountTable, RowsEqualTheOrbitTestWhateverTheTableHeld) {
    std::mt19937_64 rng(24);
    CountTable table(4 * kMiB, 0);
    std::vector<std::uint8_t> skip(kRowSamplesMax), skip2(kRowSamplesMax, 0);
    for (int r = 0; r < 3000; ++r) {
        table.begin_drawing();
        RowSamples in;
        in.bits = r % 5 < 3 ? 16 : r % 5 == 3 ? 32 : 64;
        const auto any = [&](int shrink) { return wrap_width(rng(), in.bits) >> shrink; };
        in.n = 1 + static_cast<int>(rng() % kRowSamplesMax);
        const int shrink = r % 3 == 0 ? 3 : 0;
        for (int p = 0; p < 4; ++p) {
            param(in, p).start = any(shrink);
        }
        // Re a along most rows, another parameter along some, or Re b with
        // Im b twice it.
        const int along = r % 7 < 4 ? 0 : r % 7 - 3;
        std::int64_t step = any(3 + r % 12);
        if (step == 0) {
            step = 1;  // a row that does not step is not kept (every sample the same)
        }
        param(in, along).step = step;
        if (r % 11 == 0) {
            in.BR.step = step;
            in.BI = {wrap_width(2 * static_cast<std::uint64_t>(in.BR.start), in.bits),
                     wrap_width(2 * static_cast<std::uint64_t>(step), in.bits)};
        }
        in.rule = static_cast<OrbitRule>(rng() % 4);
        in.ITERMAX = 1 + static_cast<int>(rng() % 60);
        for (std::uint8_t& s : skip) {
            s = rng() % 3 == 0 ? 1 : 0;
        }
        in.skip = skip.data();
        in.keep_min = static_cast<int>(rng() % 8);
        in.keep_max = r % 2 == 0 ? INT32_MAX : in.ITERMAX - 1;
        CountTable::RowStride next{};
        next[static_cast<std::size_t>((along + 1) % 4)] = any(r % 14);  // 0 too
        RowCounts got;
        EXPECT_EQ(table.orbit_row(in, next, got, row_kernel(in.bits)), 0)
            << "a line never seen before";
        ASSERT_TRUE(portable_counts(in, got));
        EXPECT_EQ(table.orbit_row(in, next, got, row_kernel(in.bits)), got.tested)
            << "the same row again";
        ASSERT_TRUE(portable_counts(in, got));

        // Moved along the line by d steps, every sample tested, the limit
        // changed: what it takes is still exact.
        RowSamples moved = moved_by(in, static_cast<int>(rng() % 64) - 32);
        moved.skip = skip2.data();
        moved.ITERMAX = 1 + static_cast<int>(rng() % 60);
        moved.keep_max = moved.ITERMAX - 1;
        ASSERT_TRUE(
            portable_counts(moved, (table.orbit_row(moved, next, got, row_kernel(in.bits)), got)));
    }
}

// A limit that goes down takes every count; one that goes up tests again
// exactly the samples that had reached the old limit, and those only. The
// same row at 16 bits and scaled exactly to 32, and limits beyond the 16
// bits' 32767.
TEST(CountTable, TakesACountForAnotherLimitOnlyWhereItIsExact) {
    const std::vector<std::uint8_t> none(kRowSamplesMax, 0);
    for (const int bits : {16, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        CountTable table(kMiB, 0);
        RowSamples at20 = row_near_zero(200, -6000, 60, 20, none.data());
        at20.bits = bits;
        for (int p = 0; p < 4; ++p) {
            param(at20, p).start = widen_units(param(at20, p).start, 16, bits);
            param(at20, p).step = widen_units(param(at20, p).step, 16, bits);
        }
        RowCounts out;
        table.begin_drawing();
        ASSERT_EQ(table.orbit_row(at20, kNext, out, row_kernel(bits)), 0);
        int reached = 0;
        for (int k = 0; k < at20.n; ++k) {
            reached += out.it[k] == 20;
        }
        ASSERT_GT(reached, 0) << "the row must have orbits that reach the limit";
        ASSERT_LT(reached, at20.n) << "and orbits that escape before it";

        RowSamples at10 = at20;
        at10.ITERMAX = 10;
        table.begin_drawing();
        EXPECT_EQ(table.orbit_row(at10, kNext, out, row_kernel(bits)), at10.n);
        EXPECT_TRUE(portable_counts(at10, out));

        RowSamples at40 = at20;
        at40.ITERMAX = 40;
        table.begin_drawing();
        EXPECT_EQ(table.orbit_row(at40, kNext, out, row_kernel(bits)), at40.n - reached);
        EXPECT_TRUE(portable_counts(at40, out));
        // The higher limit's counts serve the lower one again.
        table.begin_drawing();
        EXPECT_EQ(table.orbit_row(at20, kNext, out, row_kernel(bits)), at20.n);
        EXPECT_TRUE(portable_counts(at20, out));
    }
    // Orbits that stay bounded, at limits of 32 bits: 100 000 serves 50 000.
    CountTable table(kMiB, 0);
    RowSamples deep = row_near_zero(20, -100, 10, 100000, none.data());
    deep.bits = 32;
    RowCounts out;
    table.begin_drawing();
    ASSERT_EQ(table.orbit_row(deep, kNext, out, row_kernel(32)), 0);
    deep.ITERMAX = 50000;
    table.begin_drawing();
    EXPECT_EQ(table.orbit_row(deep, kNext, out, row_kernel(32)), deep.n);
    EXPECT_TRUE(portable_counts(deep, out));
    EXPECT_EQ(out.it[0], 50000);
}

// What decides a count is in the key: a row that differs from one in the
// table in any of Im a, Re b, Im b, the orbit rule, the width, the
// parameter along it, the step or the phase of its lattice, or the step
// from row to row takes nothing; one moved by whole steps, or with the
// step's sign turned round over the same samples, takes them all.
TEST(CountTable, TakesCountsOnlyFromTheSameSamples) {
    const std::vector<std::uint8_t> none(kRowSamplesMax, 0);
    const RowSamples base = row_near_zero(100, -1000, 20, 30, none.data());
    struct Case {
        const char* what;
        void (*change)(RowSamples&);
        int taken;
        CountTable::RowStride next = kNext;
    };
    const Case cases[] = {
        {"Im a", [](RowSamples& in) { ++in.AI.start; }, 0},
        {"the step of Im a", [](RowSamples&) {}, 0, {0, 3, 0, 0}},
        {"the next row along Re b", [](RowSamples&) {}, 0, {0, 0, 1, 0}},
        {"Re b", [](RowSamples& in) { ++in.BR.start; }, 0},
        {"Im b", [](RowSamples& in) { --in.BI.start; }, 0},
        {"orbit rule", [](RowSamples& in) { in.rule = OrbitRule::FromB; }, 0},
        {"width", [](RowSamples& in) { in.bits = 32; }, 0},
        {"Im b along the row", [](RowSamples& in) { std::swap(in.AR.step, in.BI.step); }, 0},
        {"step", [](RowSamples& in) { in.AR.step = 10; }, 0},
        {"phase", [](RowSamples& in) { ++in.AR.start; }, 0},
        {"moved by 7 steps", [](RowSamples& in) { in = moved_by(in, 7); }, 93},
        {"reversed",
         [](RowSamples& in) {
             in = moved_by(in, 99);
             in.AR.step = -20;
         },
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountTable table(kMiB, 0);
        RowCounts out;
        table.begin_drawing();
        table.orbit_row(base, kNext, out, kFastest);
        RowSamples in = base;
        c.change(in);
        table.begin_drawing();
        EXPECT_EQ(table.orbit_row(in, c.next, out, row_kernel(in.bits)), c.taken);
        EXPECT_TRUE(portable_counts(in, out));
    }
}

// The edges of a row, each drawn twice: what it takes the second time. A
// limit below 1 (one iteration all the same) and a row that does not step
// are never kept; a row of one sample, a whole row, one that reaches over
// the end of the range (16 or 64 bits), and one with every sample hidden
// are.
TEST(CountTable, EdgeRows) {
    std::vector<std::uint8_t> none(kRowSamplesMax, 0), all(kRowSamplesMax, 1);
    struct Case {
        const char* what;
        int bits, n;
        std::int64_t XBEG, XSTEP;
        std::int32_t ITERMAX;
        const std::vector<std::uint8_t>* skip;
        int taken;
    };
    const Case cases[] = {
        {"limit 0", 16, 50, -2000, 40, 0, &none, 0},
        {"limit -5", 16, 50, -2000, 40, -5, &none, 0},
        {"step 0", 16, 50, 100, 0, 30, &none, 0},
        {"one sample", 16, 1, 100, 20, 30, &none, 1},
        {"a whole row", 16, kRowSamplesMax, -6000, 47, 30, &none, kRowSamplesMax},
        {"over the range's end", 16, 200, 30000, 100, 30, &none, 200},
        {"the step -32768", 16, 3, 100, -32768, 30, &none, 3},
        {"over the end of 64 bits", 64, 200, INT64_MAX - 50, std::int64_t{1} << 56, 30, &none, 200},
        {"the step -2^63", 64, 3, 100, INT64_MIN, 30, &none, 3},
        {"all hidden", 16, 100, 0, 20, 30, &all, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountTable table(kMiB, 0);
        RowSamples in = row_near_zero(c.n, c.XBEG, c.XSTEP, c.ITERMAX, c.skip->data());
        in.bits = c.bits;
        RowCounts out;
        table.orbit_row(in, kNext, out, row_kernel(c.bits));
        EXPECT_TRUE(portable_counts(in, out));
        EXPECT_EQ(table.orbit_row(in, kNext, out, row_kernel(c.bits)), c.taken);
        EXPECT_TRUE(portable_counts(in, out));
    }
}

// A table too small for what it is given forgets, the run used longest ago
// first, and stays exact; one of no memory keeps nothing.
TEST(CountTable, ForgetsTheRunsUsedLongestAgo) {
    const std::vector<std::uint8_t> none(kRowSamplesMax, 0);
    CountTable one_set(CountTable::kSetBytes + 10, 0);
    ASSERT_EQ(one_set.capacity(), 2u * kCountRows * kCountRun);
    // Three lines of one run each, in tiles of their own; the table holds two.
    RowSamples line[3];
    for (int i = 0; i < 3; ++i) {
        line[i] = row_near_zero(50, 0, 16, 25, none.data());
        line[i].AI.start = 100 * i;
    }
    RowCounts out;
    for (int i = 0; i < 3; ++i) {
        one_set.begin_drawing();
        EXPECT_EQ(one_set.orbit_row(line[i], kNext, out, kFastest), 0);
    }
    // Line 0 was used longest ago and went for line 2; line 1 is still there.
    one_set.begin_drawing();
    EXPECT_EQ(one_set.orbit_row(line[1], kNext, out, kFastest), 50);
    one_set.begin_drawing();
    EXPECT_EQ(one_set.orbit_row(line[0], kNext, out, kFastest), 0);  // takes line 2's place
    EXPECT_TRUE(portable_counts(line[0], out));
    one_set.begin_drawing();
    EXPECT_EQ(one_set.orbit_row(line[1], kNext, out, kFastest), 50);
    one_set.clear();
    EXPECT_EQ(one_set.orbit_row(line[1], kNext, out, kFastest), 0);

    CountTable nothing(0, 0);
    EXPECT_EQ(nothing.capacity(), 0u);
    nothing.orbit_row(line[0], kNext, out, kFastest);
    EXPECT_EQ(nothing.orbit_row(line[0], kNext, out, kFastest), 0);
    EXPECT_TRUE(portable_counts(line[0], out));
}

// The table starts small and grows only after a drawing of long orbits
// that took counts from it and lacked room, never beyond the size asked;
// what it held before it grew it still holds, exactly.
TEST(CountTable, GrowsOnlyWhileItAnswersTests) {
    const std::vector<std::uint8_t> none(kRowSamplesMax, 0);
    CountTable table(64 * kMiB, 0);
    const std::size_t start = table.capacity();
    const std::size_t run = kCountRows * kCountRun;  // samples of a tile
    const std::size_t bytes = sizeof(std::int32_t);  // of a count
    EXPECT_LE(start * bytes, 2 * CountTable::kStartBytes) << "about kStartBytes of counts";
    EXPECT_GE(start * bytes, CountTable::kStartBytes * 9 / 10);
    EXPECT_EQ(table.capacity_most(), 64 * kMiB / CountTable::kSetBytes * 2 * run);
    constexpr std::uint64_t kLong = 100;  // steps a test of a heavy picture
    // Rows of 128 samples, each of a b of its own: a tile each, four times
    // as many as the table holds at first.
    const int rows = static_cast<int>(4 * start / run);
    const auto row = [&](int i) {
        RowSamples in = row_near_zero(kCountRun, 0, 16, 40, none.data());
        in.BR.start = -2000 + i;
        return in;
    };
    // One drawing of them all: it takes nothing, so the table does not grow.
    std::uint64_t tested = 0, reused = 0;
    const auto drawing = [&](int from, int to) {
        table.begin_drawing();
        tested = reused = 0;
        RowCounts out;
        for (int i = from; i < to; ++i) {
            reused += static_cast<std::uint64_t>(table.orbit_row(row(i), kNext, out, kFastest));
            tested += kCountRun;
            EXPECT_TRUE(portable_counts(row(i), out)) << "row " << i;
        }
    };
    drawing(0, rows);
    EXPECT_EQ(reused, 0u);
    table.end_drawing(tested, kLong * tested, reused);
    EXPECT_EQ(table.capacity(), start);
    // Again: the last rows are there and answer, the others are wanted
    // again and take the places of the last drawing's. Then the last few
    // of them once more, all of which the table now holds; and it grows.
    drawing(0, rows);
    EXPECT_GT(reused, 0u);
    drawing(rows - 4, rows);
    EXPECT_EQ(reused, tested);
    table.end_drawing(tested, kLong * tested, reused);
    const std::size_t grown = table.capacity();
    EXPECT_GE(grown, 4 * start);
    EXPECT_LE(grown, table.capacity_most());
    // What it held it holds; and most of the rows now fit at once (a
    // quarter at most did before).
    drawing(rows - 4, rows);
    EXPECT_EQ(reused, tested);
    drawing(0, rows);
    table.end_drawing(tested, kLong * tested, reused);
    drawing(0, rows);
    EXPECT_GT(reused, tested * 9 / 10);
    // Now it has room: it grows no more, also after drawings that answer.
    table.end_drawing(tested, kLong * tested, reused);
    EXPECT_EQ(table.capacity(), grown);

    // A drawing whose counts come from the table only now and then does
    // not make it grow.
    CountTable seldom(64 * kMiB, 0);
    for (int k = 0; k < 2; ++k) {
        seldom.begin_drawing();
        RowCounts out;
        for (int i = 0; i < rows; ++i) {
            seldom.orbit_row(row(i), kNext, out, kFastest);
        }
        seldom.end_drawing(1000 * tested, kLong * tested, 1);
    }
    EXPECT_EQ(seldom.capacity(), start);
    // Nor does one of short orbits, however much it answers.
    CountTable short_orbits(64 * kMiB, 0);
    for (int k = 0; k < 2; ++k) {
        short_orbits.begin_drawing();
        RowCounts out;
        std::uint64_t answered = 0;
        for (int i = 0; i < rows; ++i) {
            answered +=
                static_cast<std::uint64_t>(short_orbits.orbit_row(row(i), kNext, out, kFastest));
        }
        short_orbits.end_drawing(tested, 20 * tested,
                                 k == 0 ? 0 : std::max<std::uint64_t>(answered, tested));
    }
    EXPECT_EQ(short_orbits.capacity(), start);
}

// Threads drawing rows at once, partly the same ones, all get exact counts.
TEST(CountTable, ThreadsShareItExactly) {
    CountTable table(kMiB / 4, 0);
    table.begin_drawing();
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&table, &wrong, t] {
            const std::vector<std::uint8_t> none(kRowSamplesMax, 0);
            for (int r = 0; r < 400; ++r) {
                RowSamples in =
                    row_near_zero(256, -3000 + 20 * ((r + t) % 50), 20, 40, none.data());
                in.AI.start = 10 * (r % 37);
                RowCounts out;
                table.orbit_row(in, kNext, out, kFastest);
                wrong[static_cast<std::size_t>(t)] += !portable_counts(in, out);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// ---------------------------------------------------------------------------
// Walks: views drawn one after the other with one table, each against the
// reference sweep.

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A context on every core with both memories: first hits, and a count table
// of bytes that pays from pays_from steps a test (0: always used).
DrawingOptions with_memories(std::size_t bytes, std::uint64_t pays_from = CountTable::kPaysFrom) {
    DrawingOptions o;
    o.first_hits = true;
    o.count_table_bytes = bytes;
    o.count_table_pays_from = pays_from;
    return o;
}

struct Drawn {
    std::vector<std::uint8_t> screen;
    AHIDETYP AHIDE;
    SweepState sweep_state;
    SweepStats st;
    std::int16_t PLEN;
};

// The view drawn on a w x h screen of its own, by the reference sweep or,
// with table, by the program's drawing on every core with table's memories;
// that one stopped after slice stop_at, when given.
Drawn draw_view(const PictureParams& view, int w, int h, DrawingContext* ctx,
                std::optional<std::int16_t> stop_at = std::nullopt) {
    const Picture pic = make_picture(view, screen_layout(narrow16(w - 1), narrow16(h - 1)));
    CanvasImage image(w, h);
    const auto maps = std::make_unique<SweepBuffers>();
    const SliceCallback stop = [&](const SliceReport& r) {
        return stop_at && r.PZ <= *stop_at ? SliceNext::Stop : SliceNext::Go;
    };
    Drawn d;
    d.st = ctx != nullptr ? draw_picture(pic, maps->on(image.canvas()), *ctx, stop)
                          : draw_picture_by(reference_slice, pic, maps->on(image.canvas()));
    d.screen = image.pix;
    d.AHIDE = maps->AHIDE;
    d.sweep_state = maps->regs;
    d.PLEN = pic.layout.PLEN;
    return d;
}

void expect_same(const Drawn& got, const Drawn& want) {
    EXPECT_TRUE(got.screen == want.screen) << "the screens differ";
    EXPECT_EQ(std::memcmp(&got.AHIDE, &want.AHIDE, sizeof(AHIDETYP)), 0) << "AHIDE differs";
    EXPECT_EQ(got.sweep_state.COLNEW, want.sweep_state.COLNEW);
    EXPECT_EQ(got.sweep_state.COLOLD, want.sweep_state.COLOLD);
    EXPECT_EQ(got.sweep_state.DOTSEQ, want.sweep_state.DOTSEQ);
    EXPECT_EQ(got.sweep_state.HIDSEQ, want.sweep_state.HIDSEQ);
    EXPECT_EQ(got.st.samples, want.st.samples);
    EXPECT_EQ(got.st.hidden, want.st.hidden);
    EXPECT_EQ(got.st.tested, want.st.tested);
    // The samples known from the drawing before add nothing to the steps.
    if (got.st.known == 0) {
        EXPECT_EQ(got.st.iterations, want.st.iterations);
    } else {
        EXPECT_LE(got.st.iterations, want.st.iterations);
    }
    EXPECT_EQ(got.st.plotted, want.st.plotted);
}

// A value in whole units of the picture's width.
Units units(std::int64_t v) {
    return {v};
}

// The view after one random step of a walk: a move along one of the four
// axes by a tenth of the edge (whole sample steps) or by one step, a zoom
// about the centre, the limit doubled or halved, or the other orbit rule.
// A view that would leave the range stays as it was.
PictureParams walk_step(const PictureParams& view, std::int16_t PLEN, std::mt19937& rng,
                        std::string& what) {
    PictureParams p = view;
    PictureParams q = view;
    const FixedFrame f = frame_of(q, PLEN);
    const int tenth = std::max(1, (PLEN + 5) / 10);
    const int d = (rng() % 4 == 0 ? 1 : tenth) * (rng() % 2 == 0 ? 1 : -1);
    switch (rng() % 8) {
        case 0:
        case 1:
            p.XBEG_R = units(f.XBEG + d * f.XSTEP);
            what = "Re a by " + std::to_string(d);
            break;
        case 2:
            p.YBEG_R = units(f.YBEG + d * f.YSTEP);
            what = "Im a by " + std::to_string(d);
            break;
        case 3:
            p.ZBEG_R = units(f.ZBEG + d * f.ZSTEP);
            what = "Re b by " + std::to_string(d);
            break;
        case 4:
            p.TBEG_R = units(f.TBEG + d * std::abs(f.XSTEP));
            what = "Im b by " + std::to_string(d);
            break;
        case 5: {
            const std::int64_t len = rng() % 2 == 0 ? f.LEN / 2 : 2 * f.LEN;
            const auto about = [&](Units& begin, std::int16_t dir, std::int64_t at) {
                begin = units(at + dir * (f.LEN - len) / 2);
            };
            about(p.XBEG_R, p.XDIR, f.XBEG);
            about(p.YBEG_R, p.YDIR, f.YBEG);
            about(p.ZBEG_R, p.ZDIR, f.ZBEG);
            p.LEN_R = units(len);
            what = "zoom to an edge of " + std::to_string(len);
            break;
        }
        case 6:
            p.ITERMAX = rng() % 2 == 0 ? std::min(2 * p.ITERMAX, width_iter_max(p.precision))
                                       : std::max(p.ITERMAX / 2, 1);
            p.ITERMIN = std::min(p.ITERMIN, p.ITERMAX);
            what = "limit " + std::to_string(p.ITERMAX);
            break;
        default:
            p.orbit = static_cast<OrbitRule>((static_cast<int>(p.orbit) + 1 + rng() % 3) % 4);
            what = "orbit rule";
            break;
    }
    if (p.LEN_R.units <= 0 || !fits_width(p.LEN_R.units, p.precision) || picture_range_fault(p)) {
        what += " (refused)";
        return view;
    }
    return p;
}

}  // namespace

// Seeded random walks from every built-in picture and a heavy one of
// one's own: every view drawn with reuse equals the reference sweep, and
// the walks take most of their counts from the table.
TEST(CountTableWalk, EveryViewEqualsTheReferenceSweep) {
    struct Walk {
        PictureParams start;
        int w, h, steps;
    };
    std::vector<Walk> walks;
    for (int n = 1; n <= 7; ++n) {
        walks.push_back({preset(n), 320, 200, kSanitized ? 3 : 10});
    }
    const PictureParams heavy = {{-2048}, 1,   {-2048}, 1,     {-2048},
                                 1,       {0}, {4096},  60,    10,
                                 false,   4,   "",      false, OrbitRule::MinusA};
    walks.push_back({heavy, 200, 150, kSanitized ? 3 : 12});
    // At 32 and 64 bits: picture 5 scaled exactly, and zoomed in far below
    // the 16-bit floor, with long orbits.
    walks.push_back({picture_at_width(preset(5), 32), 320, 200, kSanitized ? 3 : 10});
    PictureParams deep = picture_at_width(preset(5), 64);
    deep.LEN_R.units >>= 30;
    deep.ITERMAX = 400;
    deep.ITERMIN = 100;
    walks.push_back({deep, 128, 96, kSanitized ? 2 : 8});
    // Turned cubes, whose rows step another parameter than Re a: picture 5
    // with Im b along x and Re b fixed, picture 1 with Im b along y and Re
    // a upright.
    PictureParams turned5 = preset(5);
    turned5.axes = {Param::ImB, Param::ImA, Param::ReA};
    walks.push_back({turned5, 320, 200, kSanitized ? 2 : 8});
    PictureParams turned1 = preset(1);
    turned1.axes = {Param::ImA, Param::ImB, Param::ReA};
    turned1.TBEG_R = units(-5120);
    walks.push_back({turned1, 320, 200, kSanitized ? 2 : 8});
    if (!kSanitized) {
        walks.push_back({preset(5), 640, 480, 6});
    }
    std::mt19937 rng(2324);
    std::uint64_t tested = 0, reused = 0, known = 0;
    for (const Walk& walk : walks) {
        DrawingContext ctx(with_memories(64 * kMiB, 0));  // the table used for short orbits too
        PictureParams view = walk.start;
        std::string what = "start";
        for (int i = 0; i <= walk.steps; ++i) {
            SCOPED_TRACE("step " + std::to_string(i) + ", " + what + ": " +
                         picture_file_text(std::vector<PictureParams>{view}));
            const Drawn got = draw_view(view, walk.w, walk.h, &ctx);
            expect_same(got, draw_view(view, walk.w, walk.h, nullptr));
            tested += got.st.tested;
            reused += got.st.reused;
            known += got.st.known;
            if (::testing::Test::HasFailure()) {
                return;
            }
            view = walk_step(view, got.PLEN, rng, what);
        }
    }
    EXPECT_GT(reused + known, tested / 3);
    EXPECT_GT(reused, 0u);
    EXPECT_GT(known, 0u);
}

// The built-in pictures' orbits are short: after a drawing of one, the
// next drawing tests every sample as without a table; a drawing of long
// orbits keeps its counts even when it does without the table, and the next
// one takes what it can.
TEST(CountTableWalk, StandsAsideWhereOrbitsAreShort) {
    const PictureParams heavy = {{-2048}, 1,   {-2048}, 1,     {-2048},
                                 1,       {0}, {4096},  400,   30,
                                 false,   10,  "",      false, OrbitRule::MinusA};
    // The first drawing does without the table, and after it the second,
    // of the same view, of short orbits; the heavy view after them too, but
    // its first rows show long orbits, and its later rows keep their
    // counts; the next drawing takes them. A new table's first drawing of
    // the heavy view keeps them too.
    DrawingContext ctx(with_memories(16 * kMiB)), fresh(with_memories(16 * kMiB));
    // (The views after the heavy one have a lower limit, which every count
    // serves, so that their samples are not known from the first hits.)
    PictureParams lower = heavy;
    lower.ITERMAX = 200;
    for (const auto& [view, reuses] : {std::pair{preset(1), false}, std::pair{preset(1), false},
                                       std::pair{heavy, false}, std::pair{lower, true}}) {
        const Drawn d = draw_view(view, 200, 150, &ctx);
        EXPECT_EQ(d.st.reused > 0, reuses) << d.st.reused;
    }
    EXPECT_EQ(draw_view(heavy, 200, 150, &fresh).st.reused, 0u);
    EXPECT_GT(draw_view(lower, 200, 150, &fresh).st.reused, 0u);
}

// A view moved by whole steps along any axis knows the outcome of most of
// its samples from the drawing before (its first hits), also from one that
// was stopped half way, and nothing across a change of the limit; every
// view equals the reference sweep. Picture 3 has Im b = 2 Re b slice by
// slice, picture 5 long orbits, and 1 and 5 skip slices.
TEST(CountTableWalk, MovedViewsKnowMostSamplesFromTheDrawingBefore) {
    for (const int n : {1, 3, 5}) {
        SCOPED_TRACE("picture " + std::to_string(n));
        DrawingContext ctx(with_memories(16 * kMiB));
        PictureParams view = preset(n);
        const std::int16_t PLEN = screen_layout(319, 199).PLEN;
        draw_view(view, 320, 200, &ctx, narrow16(PLEN / 2));
        const int tenth = std::max(1, (PLEN + 5) / 10);
        enum class Known { None, Some, Most };  // Most: more than half the tests
        struct Step {
            char axis;  // x, y or z: Re a, Im a, Re b; l: the limit one up
            int d;
            Known known;
        };
        // After the stopped drawing only the samples of the upper half.
        for (const Step& step : {Step{'x', tenth, Known::Some}, Step{'y', -1, Known::Most},
                                 Step{'z', tenth, Known::Most}, Step{'x', -tenth, Known::Most},
                                 Step{'l', 0, Known::None}, Step{'z', -1, Known::Most}}) {
            SCOPED_TRACE(std::string(1, step.axis) + " by " + std::to_string(step.d));
            PictureParams q = view;
            const FixedFrame f = frame_of(q, PLEN);
            switch (step.axis) {
                case 'x':
                    view.XBEG_R = units(f.XBEG + step.d * f.XSTEP);
                    break;
                case 'y':
                    view.YBEG_R = units(f.YBEG + step.d * f.YSTEP);
                    break;
                case 'z':
                    view.ZBEG_R = units(f.ZBEG + step.d * f.ZSTEP);
                    break;
                default:
                    ++view.ITERMAX;
                    break;
            }
            ASSERT_FALSE(picture_range_fault(view));
            const Drawn got = draw_view(view, 320, 200, &ctx);
            expect_same(got, draw_view(view, 320, 200, nullptr));
            const Known known = got.st.known == 0                  ? Known::None
                                : got.st.known > got.st.tested / 2 ? Known::Most
                                                                   : Known::Some;
            EXPECT_EQ(known, step.known) << got.st.known << " of " << got.st.tested;
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// Walks of explore mode's own moves and zooms (explore/view.h), which keep
// a view on the lattice of the one before where they can and put a zoomed
// one on whole steps of its new lattice: every view drawn with the first
// hits alone, the count table alone, and both, equals the reference sweep.
TEST(CountTableWalk, ExploreModesMovesEqualTheReferenceSweep) {
    DrawingOptions hits_only = with_memories(0);
    DrawingOptions table_only = with_memories(16 * kMiB, 0);
    table_only.first_hits = false;
    const DrawingOptions both = with_memories(16 * kMiB, 0);
    const int steps = kSanitized ? 6 : 14;
    std::mt19937 rng(3232);
    std::uint64_t known = 0, reused = 0;
    for (const int n : {1, 5, 7}) {
        DrawingContext hits(hits_only), ctx(table_only), all(both);
        PictureParams view = preset(n);
        const std::int16_t PLEN = screen_layout(319, 199).PLEN;
        std::string what = "start";
        for (int i = 0; i <= steps; ++i) {
            SCOPED_TRACE("picture " + std::to_string(n) + ", step " + std::to_string(i) + ", " +
                         what + ": " + picture_file_text(std::vector<PictureParams>{view}));
            const Drawn want = draw_view(view, 320, 200, nullptr);
            for (DrawingContext* ctx : {&hits, &ctx, &all}) {
                const Drawn got = draw_view(view, 320, 200, ctx);
                expect_same(got, want);
                known += got.st.known;
                reused += got.st.reused;
            }
            if (::testing::Test::HasFailure()) {
                return;
            }
            const int sign = rng() % 2 == 0 ? 1 : -1;
            const auto axis = static_cast<ViewAxis>(rng() % 4);
            ViewChange c;
            switch (rng() % 6) {
                case 0:
                case 1:
                    c = move_view(view, axis, sign, false, PLEN);
                    what = "move along axis " + std::to_string(static_cast<int>(axis));
                    break;
                case 2:
                    c = move_view(view, axis, sign, true, PLEN);
                    what = "fine move along axis " + std::to_string(static_cast<int>(axis));
                    break;
                case 3:
                    c = zoom_view(view, sign > 0, PLEN);
                    what = sign > 0 ? "zoom in" : "zoom out";
                    break;
                case 4: {
                    const auto at = [&] { return static_cast<std::int16_t>(rng() % PLEN); };
                    c = zoom_view_about(view, sign > 0, {at(), at(), at()}, PLEN);
                    what = sign > 0 ? "zoom in about a sample" : "zoom out about a sample";
                    break;
                }
                default:
                    c = iterations_view(view, sign > 0);
                    what = sign > 0 ? "limit up" : "limit down";
                    break;
            }
            if (!c.refused.empty()) {
                what += " (refused: " + c.refused + ")";
            }
            view = c.view;
        }
    }
    EXPECT_GT(known, 0u);
    EXPECT_GT(reused, 0u);
}
