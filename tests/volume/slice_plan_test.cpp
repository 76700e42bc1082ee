#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "params/getparams.h"
#include "params/picture.h"
#include "volume/drawing.h"

namespace {

// The drawn slices of picture p with PLEN samples a side, from the bottom.
std::vector<bool> drawn(const PictureParams& p, std::int16_t PLEN) {
    Layout l;
    l.PLEN = PLEN;
    const std::vector<SlicePlan> plan = slice_plan(make_picture(p, l));
    std::vector<bool> d(plan.size());
    for (const SlicePlan& e : plan) {
        d[static_cast<std::size_t>(e.in.PZ)] = e.drawn;
    }
    return d;
}

// Runs of drawn slices: the plates the picture shows.
int plates(const std::vector<bool>& d) {
    int n = 0;
    for (std::size_t k = 0; k < d.size(); ++k) {
        n += d[k] && (k == 0 || !d[k - 1]) ? 1 : 0;
    }
    return n;
}

}  // namespace

// Up to 256 slices the pattern repeats every L slices: picture 4's 8 of 23
// at 238 draw slices 0 to 7, 23 to 30, ..., 230 to 237, 11 plates.
TEST(SlicePlan, RepeatsThePatternUpTo256) {
    const std::vector<bool> d = drawn(preset(4), 238);
    ASSERT_EQ(d.size(), 238u);
    for (std::size_t k = 0; k < d.size(); ++k) {
        EXPECT_EQ(d[k], k % 23 < 8) << "slice " << k;
    }
    EXPECT_EQ(plates(d), 11);
    EXPECT_EQ(plates(drawn(preset(4), 256)), 12);
}

// A poster's cube of N > 256 slices reads slice k's character at
// floor(k * 256 / N), as the cube of 256 does: picture 4 at 1026 (3840 x
// 2160) and at 2048 shows the 12 plates of 256, each about N / 256 times
// as thick. A pattern that ends in "/" draws the bottom half as one block,
// not five, and, as slice 255 of the cube of 256 wraps round to the first
// character, the top 256th of the cube.
TEST(SlicePlan, APosterShowsThePlatesOfTheCubeOf256) {
    const std::vector<bool> at256 = drawn(preset(4), 256);
    for (const std::int16_t n : {257, 1026, 2048}) {
        SCOPED_TRACE(n);
        const std::vector<bool> d = drawn(preset(4), n);
        ASSERT_EQ(d.size(), static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < d.size(); ++k) {
            ASSERT_EQ(d[k], at256[k * 256 / static_cast<std::size_t>(n)]) << "slice " << k;
        }
        EXPECT_EQ(plates(d), 12);
    }
    // 2048 samples: slice 8 * 2048 / 256 = 64 is the first skipped one.
    const std::vector<bool> big = drawn(preset(4), 2048);
    EXPECT_TRUE(big[63]);
    EXPECT_FALSE(big[64]);
    PictureParams half = preset(1);
    half.SLICES = std::string(128, '*') + "/";
    EXPECT_EQ(plates(drawn(half, 256)), 2);
    const std::vector<bool> cut = drawn(half, 1078);
    EXPECT_EQ(plates(cut), 2);
    for (std::size_t k = 0; k < cut.size(); ++k) {
        // 128 * 1078 / 256 = 539; 255 * 1078 / 256 = 1073.8
        EXPECT_EQ(cut[k], k < 539 || k >= 1074) << "slice " << k;
    }
}

// The samples of a turned picture, worked out by hand. Picture 1 at 238
// samples a side steps 43 units (2.5 x 4096 / 238 = 43.03); with Im b along
// x falling from 0.5 (2048), Re a along y and Im a along z, both rising
// from -1.25 (-5120), Re b stays at 1.25 (5120) wherever the sample lies,
// and its direction says nothing.
TEST(SlicePlan, ATurnedPictureStepsEachParameterAlongItsAxis) {
    PictureParams p = preset(1);
    p.axes = {Param::ImB, Param::ReA, Param::ImA};
    p.TBEG_R.units = 2048;
    p.im_b_dir = -1;
    Layout l;
    l.PLEN = 238;
    const std::vector<SlicePlan> plan = slice_plan(make_picture(p, l));
    struct Sample {
        std::int16_t PX, PY, PZ;
        std::int64_t re_a, im_a, re_b, im_b;
    };
    const Sample cases[] = {
        {0, 0, 0, -5120, -5120, 5120, 2048},
        {10, 20, 30, -5120 + 20 * 43, -5120 + 30 * 43, 5120, 2048 - 10 * 43},
        {237, 0, 237, -5120, -5120 + 237 * 43, 5120, 2048 - 237 * 43},
        {0, 237, 1, -5120 + 237 * 43, -5120 + 43, 5120, 2048},
    };
    for (const Sample& c : cases) {
        SCOPED_TRACE(std::to_string(c.PX) + " " + std::to_string(c.PY) + " " +
                     std::to_string(c.PZ));
        // The plan runs from the top slice down.
        const SlicePlan& e = plan[static_cast<std::size_t>(l.PLEN - 1 - c.PZ)];
        ASSERT_EQ(e.in.PZ, c.PZ);
        const RowSamples r = slice_row(e.in, c.PY);
        EXPECT_EQ(row_value(r, r.AR, c.PX), c.re_a);
        EXPECT_EQ(row_value(r, r.AI, c.PX), c.im_a);
        EXPECT_EQ(row_value(r, r.BR, c.PX), c.re_b);
        EXPECT_EQ(row_value(r, r.BI, c.PX), c.im_b);
    }
    // The default axes are the picture's own: Re a, Im a, Re b, Im b fixed.
    PictureParams q = preset(1);
    q.axes = PictureAxes{};
    EXPECT_EQ(slice_plan(make_picture(q, l)).front().in.AR.dx, 43);
}
