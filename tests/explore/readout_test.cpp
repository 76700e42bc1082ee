#include "explore/readout.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/orbit_rule.h"
#include "common/width.h"
#include "explore/status.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "render/sweep.h"
#include "volume/hide.h"
#include "volume/sweep_slice.h"

namespace {

// Over pictures with a slice pattern and both rules: a pixel has a sample
// exactly where the drawing plotted a point, and the sample's escape count
// gives the point's hue (the base colour, brightened by 0, 5 or 10).
TEST(ExploreReadout, FindsThePlottedSampleOfEveryPixel) {
    const Layout l = screen_layout(639, 479);
    for (const int n : {1, 3, 4, 6, 7}) {
        SCOPED_TRACE("picture " + std::to_string(n));
        const Picture pic = make_picture(preset(n), l);
        CanvasImage image(640, 480);
        auto maps = std::make_unique<SweepBuffers>();
        draw_picture_by(reference_slice, pic, maps->on(image.canvas()));
        int points = 0;
        for (int y = 0; y < 480; y += 3) {
            for (int x = 0; x < 640; ++x) {
                const int VX = x - l.VX0;
                const int VY = y - l.VY0;
                const bool plotted = VX >= 0 && VX < 512 && VY >= -383 && VY <= 128 &&
                                     HIDDEN(maps->AHIDE, static_cast<std::int16_t>(VX),
                                            static_cast<std::int16_t>(VY));
                const std::optional<PointSample> s = sample_at(preset(n), l, x, y);
                ASSERT_EQ(s.has_value(), plotted) << x << "," << y;
                if (!s) {
                    continue;
                }
                ++points;
                const PictureParams& p = pic.params;
                const int base = col_class(s->count, p.ITERMIN, p.ITERMAX, p.FILLED, p.COLSTEP);
                const int shown = image.pix[static_cast<std::size_t>(y * 640 + x)];
                ASSERT_EQ((shown - 1) % 5 + 1, base) << x << "," << y;
            }
        }
        EXPECT_GT(points, 1000);
    }
}

// The sample's a and b are those of its indices: picture 1's first sample
// is at -1.25 (-5120 units), 43 units a step, Re b falling from 1.25.
TEST(ExploreReadout, GivesTheSamplesAAndB) {
    const Layout l = screen_layout(639, 479);
    const PictureParams p = preset(1);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; x += 7) {
            if (const std::optional<PointSample> s = sample_at(p, l, x, y)) {
                EXPECT_EQ(s->AR, -5120 + 43 * s->at.PX);
                EXPECT_EQ(s->AI, -5120 + 43 * s->at.PY);
                EXPECT_EQ(s->BR, 5120 - 43 * s->at.PZ);
                EXPECT_EQ(s->BI, 0);
                const ViewPos v = VCOORD(s->at.PX, s->at.PY, s->at.PZ);
                EXPECT_EQ(v.VX + l.VX0, x);
                EXPECT_EQ(v.VY + l.VY0, y);
            }
        }
    }
}

// The faces of the cube's outline: the pixel of every sample of the top
// slice is on the top, that of every other sample with y at its first
// index on the left face, with x at its last on the right one; beside the
// cube there is none.
TEST(ExploreReadout, FindsTheFaceOfThePixel) {
    const Layout l = screen_layout(639, 479);
    const std::int16_t last = static_cast<std::int16_t>(l.PLEN - 1);
    const auto face = [&](std::int16_t PX, std::int16_t PY, std::int16_t PZ) {
        const ViewPos v = VCOORD(PX, PY, PZ);
        return face_at(l, v.VX + l.VX0, v.VY + l.VY0);
    };
    for (std::int16_t i = 0; i < l.PLEN; i += 7) {
        for (std::int16_t j = 0; j < l.PLEN; j += 5) {
            EXPECT_EQ(face(i, j, last), CubeFace::Top) << i << "," << j;
        }
        for (std::int16_t z = 0; z < last; z += 5) {
            if (i < last) {
                EXPECT_EQ(face(i, 0, z), CubeFace::Left) << i << "," << z;
            }
            EXPECT_EQ(face(last, i, z), CubeFace::Right) << i << "," << z;
        }
    }
    const ViewPos bottom = VCOORD(last, 0, 0);
    EXPECT_EQ(face_at(l, bottom.VX + l.VX0, bottom.VY + l.VY0 + 2), std::nullopt);
    EXPECT_EQ(face_at(l, 2, 2), std::nullopt);
}

// The Julia panel's sample kept into another view: at its width, exactly,
// and counted by its rule. a = 1, b = 1 is exact at every width: from -a,
// -1 goes to 3 and escapes after 1 step; from +a, 1 goes to -1 and then 3,
// 2 steps; from b = 1 the same; both takes the smaller. Back at a narrower
// width the sample comes back as it was, and one the narrower width cannot
// hold is dropped rather than moved.
TEST(ExploreReadout, RecountTakesTheSampleToTheViewsWidthAndRule) {
    PointSample s;
    s.at = {3, 4, 5};
    s.AR = s.BR = 4096;
    const std::pair<OrbitRule, std::int32_t> rules[] = {
        {OrbitRule::MinusA, 1}, {OrbitRule::PlusA, 2}, {OrbitRule::FromB, 2}, {OrbitRule::Both, 1}};
    for (const int bits : {16, 32, 64}) {
        for (const auto& [rule, count] : rules) {
            SCOPED_TRACE(std::to_string(bits) + " bits, rule " +
                         std::to_string(static_cast<int>(rule)));
            PictureParams v = picture_at_width(preset(1), bits);
            v.orbit = rule;
            const std::optional<PointSample> t = recount(s, v);
            ASSERT_TRUE(t);
            const std::int64_t one = std::int64_t{1} << width_fraction(bits);
            EXPECT_EQ(t->bits, bits);
            EXPECT_EQ(t->at.PX, 3);
            EXPECT_EQ(t->AR, one);
            EXPECT_EQ(t->BR, one);
            EXPECT_EQ(t->AI, 0);
            EXPECT_EQ(t->count, count);
            EXPECT_EQ(julia_line(t, v),
                      "Julia set  from -a: escape at step 1  from +a: escape at step 2");
            const std::optional<PointSample> back = recount(*t, preset(1));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->AR, 4096);
            EXPECT_EQ(back->bits, 16);
        }
    }
    PointSample deep = *recount(s, picture_at_width(preset(1), 32));
    deep.AI += 1;  // 2^-28: no 16-bit value
    EXPECT_FALSE(recount(deep, preset(1)));
    EXPECT_TRUE(recount(deep, picture_at_width(preset(1), 64)));
}

}  // namespace
