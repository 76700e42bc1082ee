// The portable row at a width: its samples' values, and at 16 bits with Re a
// along the row the counts of the 16-bit sweep's lane kernel.
#include "volume/row_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "render/fast/orbit.h"
#include "volume/orbit_at.h"

TEST(RowSamples, ValuesStepInTheWidthsArithmetic) {
    RowSamples in;
    in.bits = 16;
    // As the sweep steps Re a in 16 bits: past 32767 it wraps.
    EXPECT_EQ(row_value(in, {32000, 1000}, 0), 32000);
    EXPECT_EQ(row_value(in, {32000, 1000}, 1), -32536);
    EXPECT_EQ(row_value(in, {-5120, 40}, 255), -5120 + 255 * 40);
    in.bits = 32;
    EXPECT_EQ(row_value(in, {INT32_MAX, 1}, 1), INT32_MIN);
    EXPECT_EQ(row_value(in, {-5120 << 16, -40 << 16}, 3), (-5120 - 120) << 16);
    in.bits = 64;
    EXPECT_EQ(row_value(in, {INT64_MAX, 1}, 1), INT64_MIN);
    EXPECT_EQ(row_value(in, {INT64_MIN, -1}, 2), INT64_MAX - 1);
    EXPECT_EQ(row_value(in, {0, -(std::int64_t{1} << 52)}, 255), -(std::int64_t{255} << 52));
}

TEST(RowSamples, Checked) {
    const std::uint8_t skip[4] = {};
    RowSamples in;
    in.n = 4;
    in.skip = skip;
    in.ITERMAX = 32767;
    EXPECT_TRUE(row_samples_ok(in));
    in.ITERMAX = 32768;
    EXPECT_FALSE(row_samples_ok(in));
    in.bits = 32;
    in.ITERMAX = 1000000;
    EXPECT_TRUE(row_samples_ok(in));
    in.ITERMAX = 1000001;
    EXPECT_FALSE(row_samples_ok(in));
    in.ITERMAX = 11;
    in.bits = 24;
    EXPECT_FALSE(row_samples_ok(in));
    in.bits = 64;
    in.skip = nullptr;
    EXPECT_FALSE(row_samples_ok(in));
    in.n = kRowSamplesMax + 1;
    EXPECT_FALSE(row_samples_ok(in));
}

// At 16 bits, Re a along the row and the orbit from -a or b: exactly the
// counts, kept samples and sums of the 16-bit lane kernel, for random rows
// with random hidden samples.
TEST(RowSamples, At16BitsEqualsTheLaneKernel) {
    std::mt19937 rng(3316);
    std::uniform_int_distribution<int> any16(kFixMin, kFixMax);
    std::vector<std::uint8_t> skip(kRowSamplesMax);
    for (int r = 0; r < 3000; ++r) {
        OrbitRowIn old;
        old.n = static_cast<int>(rng() % (kOrbitRowMax + 1));
        old.XBEG = narrow16(any16(rng));
        old.XSTEP = narrow16(any16(rng) >> (r % 12));
        const int shrink = r % 4 == 0 ? 3 : 0;
        old.AI = narrow16(any16(rng) >> shrink);
        old.BR = narrow16(any16(rng) >> shrink);
        old.BI = narrow16(any16(rng) >> shrink);
        old.start = (r & 1) != 0 ? OrbitStart::FromB : OrbitStart::MinusA;
        old.ITERMAX = narrow16(11 + r % 40);
        for (std::uint8_t& s : skip) {
            s = rng() % 4 == 0 ? 1 : 0;
        }
        old.skip = skip.data();
        old.keep_min = narrow16(r % 5);
        old.keep_max = narrow16(old.ITERMAX - r % 3);
        OrbitRowOut want;
        orbit_row_portable(old, want);

        RowSamples in;
        in.bits = 16;
        in.n = old.n;
        in.AR = {old.XBEG, old.XSTEP};
        in.AI = {old.AI, 0};
        in.BR = {old.BR, 0};
        in.BI = {old.BI, 0};
        in.rule = old.start == OrbitStart::FromB ? OrbitRule::FromB : OrbitRule::MinusA;
        in.ITERMAX = old.ITERMAX;
        in.skip = skip.data();
        in.keep_min = old.keep_min;
        in.keep_max = old.keep_max;
        RowCounts got;
        row_counts_portable(in, got);

        ASSERT_EQ(got.tested, want.tested);
        ASSERT_EQ(got.iter_sum, want.iter_sum);
        for (int k = 0; k < kRowSamplesMax; ++k) {
            const bool kept = (got.kept[k / 64] >> (k % 64) & 1) != 0;
            ASSERT_EQ(kept, (want.kept[k / 64] >> (k % 64) & 1) != 0) << k;
            if (kept) {
                ASSERT_EQ(got.it[k], want.it[k]) << k;
            }
        }
    }
}

// Any parameter along the row: sample k is tested at its own values.
TEST(RowSamples, EveryParameterCanStep) {
    std::vector<std::uint8_t> skip(kRowSamplesMax, 0);
    RowSamples in;
    in.bits = 32;
    in.n = 40;
    in.AR = {-1 << 27, 0};
    in.AI = {1 << 26, 0};
    in.BR = {1 << 25, 0};
    in.BI = {-(1 << 24), 0};
    in.ITERMAX = 200;
    in.skip = skip.data();
    in.keep_min = 0;
    in.keep_max = 200;
    for (RowParam RowSamples::*p :
         {&RowSamples::AR, &RowSamples::AI, &RowSamples::BR, &RowSamples::BI}) {
        for (const OrbitRule rule :
             {OrbitRule::MinusA, OrbitRule::PlusA, OrbitRule::FromB, OrbitRule::Both}) {
            RowSamples row = in;
            (row.*p).step = 3 << 20;
            row.rule = rule;
            RowCounts got;
            row_counts_portable(row, got);
            for (int k = 0; k < row.n; ++k) {
                const std::int32_t want = orbit_at<32>(
                    row_value(row, row.AR, k), row_value(row, row.AI, k), row_value(row, row.BR, k),
                    row_value(row, row.BI, k), rule, row.ITERMAX);
                ASSERT_EQ(got.it[k], want) << k;
            }
        }
    }
}
