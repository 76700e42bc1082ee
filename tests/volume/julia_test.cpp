// The Julia panel's portable definition: its grid, its counts and colours
// and the critical orbits over them, against cases worked out by hand and
// with exact integers from the panel's description (not with this code).
#include "volume/julia.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/orbit_rule.h"
#include "params/presets.h"
#include "platform/panel.h"

namespace {

JuliaRule rule_at(int bits, std::int32_t ITERMAX, std::int32_t ITERMIN, std::int32_t COLSTEP,
                  bool FILLED) {
    JuliaRule r;
    r.bits = bits;
    r.ITERMAX = ITERMAX;
    r.ITERMIN = ITERMIN;
    r.COLSTEP = COLSTEP;
    r.FILLED = FILLED;
    return r;
}

// Units of a 16-bit value at width bits.
std::int64_t at_width(std::int64_t v16, int bits) {
    return v16 * (std::int64_t{1} << (bits - 16));
}

std::uint8_t pixel(const PanelImage& p, int x, int y) {
    return p.pix[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) +
                 static_cast<std::size_t>(x)];
}

}  // namespace

TEST(Julia, TheRuleIsThePicturesWidthLimitAndColours) {
    const JuliaRule r = julia_rule(kPresets[4]);
    EXPECT_EQ(r, rule_at(16, 50, 9, 5, false));
    EXPECT_EQ(julia_region_default(16), (JuliaRegion{0, 0, 8192}));
    EXPECT_EQ(julia_region_default(64), (JuliaRegion{0, 0, std::int64_t{1} << 61}));
}

// The sample of a picture's cube is what the sweep tests there: picture
// 1 at 640 x 480 (238 samples, a step of 43) and picture 3, Im b twice Re
// b.
TEST(Julia, SamplesAreThoseOfThePicturesCube) {
    const Layout l = screen_layout(639, 479);
    const Picture p1 = make_picture(kPresets[0], l);
    EXPECT_EQ(julia_sample_at(p1, 0, 0, 0), (JuliaSample{-5120, -5120, 5120, 0}));
    EXPECT_EQ(julia_sample_at(p1, 10, 20, 30),
              (JuliaSample{-5120 + 430, -5120 + 860, 5120 - 1290, 0}));
    const Picture p3 = make_picture(kPresets[2], l);
    EXPECT_EQ(julia_sample_at(p3, 0, 0, 2),
              (JuliaSample{-5120, -5120, 5120 - 86, 2 * (5120 - 86)}));
}

// Pixel (x, y) is u = (x - cx) reach / k + i (cy - y) reach / k, rounded,
// and held within the width's range.
TEST(Julia, TheGridMapsPixelsToU) {
    const JuliaRule r16 = rule_at(16, 11, 9, 1, true);
    const JuliaRegion d16 = julia_region_default(16);
    // 480 x 480: the centre at (240, 240), 239 pixels to a reach of 2.
    const JuliaGrid g = julia_grid(480, 480);
    EXPECT_EQ(g.cx, 240);
    EXPECT_EQ(g.cy, 240);
    EXPECT_EQ(g.k, 239);
    // -240 x 8192 / 239 = -8226.4; 8192 / 239 = 34.3.
    EXPECT_EQ(julia_re(r16, d16, g, 0), -8226);
    EXPECT_EQ(julia_re(r16, d16, g, 239), -34);
    EXPECT_EQ(julia_re(r16, d16, g, 240), 0);
    EXPECT_EQ(julia_re(r16, d16, g, 241), 34);
    EXPECT_EQ(julia_re(r16, d16, g, 479), 8192);
    EXPECT_EQ(julia_im(r16, d16, g, 0), 8226);
    EXPECT_EQ(julia_im(r16, d16, g, 479), -8192);
    // At 64 bits: 2^61 / 239 = 9647878699638886.7.
    const JuliaRule r64 = rule_at(64, 11, 9, 1, true);
    const JuliaRegion d64 = julia_region_default(64);
    EXPECT_EQ(julia_re(r64, d64, g, 241), 9647878699638887);
    EXPECT_EQ(julia_re(r64, d64, g, 479), std::int64_t{1} << 61);
    EXPECT_EQ(julia_re(r64, d64, g, 0), -2315490887913332839);
    // A wide panel shows more along its longer side: 640 x 64 has 31 pixels
    // to the reach, and its left edge, -320 x 8192 / 31 = -84563, is held
    // at -8.
    const JuliaGrid wide = julia_grid(640, 64);
    EXPECT_EQ(wide.k, 31);
    EXPECT_EQ(julia_re(r16, d16, wide, 0), -32768);
    EXPECT_EQ(julia_re(r16, d16, wide, 639), 32767);
    EXPECT_EQ(julia_re(r64, d64, wide, 0), INT64_MIN);
    // Another centre and reach: 0.5 - 0.25i, a reach of 1 on 5 x 3 (k = 1).
    const JuliaRegion off{2048, -1024, 4096};
    const JuliaGrid small = julia_grid(5, 3);
    EXPECT_EQ(small.k, 1);
    EXPECT_EQ(julia_re(r16, off, small, 0), 2048 - 2 * 4096);
    EXPECT_EQ(julia_re(r16, off, small, 4), 2048 + 2 * 4096);
    EXPECT_EQ(julia_im(r16, off, small, 0), -1024 + 4096);
    // The smallest panels still have one pixel to the reach.
    EXPECT_EQ(julia_grid(1, 1).k, 1);
    EXPECT_EQ(julia_grid(2, 7).k, 1);
}

// a = b = 0 maps u to u^3 (OrbitAt.FromAGivenPoint): on 513 x 513, 32
// units a pixel, 0.5 never escapes, 1.5 escapes after a step, 2 at once.
TEST(Julia, CountsArePointsOrbitTests) {
    const JuliaRule r = rule_at(16, 11, 1, 1, true);
    const JuliaRegion d = julia_region_default(16);
    const JuliaGrid g = julia_grid(513, 513);
    ASSERT_EQ(g.k, 256);
    std::vector<std::int32_t> row(513);
    julia_row_portable(r, {}, d, g, 256, row.data());
    EXPECT_EQ(row[256 + 64], 11);  // 0.5
    EXPECT_EQ(row[256 + 192], 1);  // 1.5
    EXPECT_EQ(row[256 + 256], 0);  // 2
    EXPECT_EQ(row[256 - 192], 1);  // -1.5
    EXPECT_EQ(julia_count(r, {}, 0, 2048), 11);
    EXPECT_EQ(julia_base(r, 11), 1);  // never escaped, filled
    EXPECT_EQ(julia_base(r, 1), 2);
    EXPECT_EQ(julia_base(r, 0), 0);
    // A sample whose set-up fails escapes everywhere at once.
    EXPECT_EQ(julia_count(r, {4730, 4730, 0, 0}, 0, 0), 0);
}

// A 13 x 9 panel (half a unit a pixel) of a = 0.25 + 0.125i, b = -0.25 +
// 0.05i, limit 11, counts from 2 plotted, filled, colour step 1: its
// colours worked out with exact integers from the description at each
// width (they agree at this grid), before the orbits go over them. 6 is
// the middle band of the filled set, c and d bright edges of the counts
// 2 and 3, b that of the set.
TEST(Julia, ColoursAreTheClassesBandedAtTheirEdges) {
    const std::vector<std::string> want = {
        "0000000000000", "0000000000000", "00000cdc00000", "0000c66bc0000", "0000d666b0000",
        "0000dbbbc0000", "00000dc000000", "0000000000000", "0000000000000",
    };
    for (const int bits : {16, 32, 64}) {
        const JuliaRule r = rule_at(bits, 11, 2, 1, true);
        const JuliaSample s{at_width(1024, bits), at_width(512, bits), at_width(-1024, bits),
                            at_width(205, bits)};
        const JuliaGrid g = julia_grid(13, 9);
        std::vector<std::uint8_t> base(13 * 9);
        std::vector<std::int32_t> row(13);
        for (int y = 0; y < 9; ++y) {
            julia_row_portable(r, s, julia_region_default(bits), g, y, row.data());
            for (int x = 0; x < 13; ++x) {
                base[static_cast<std::size_t>(y * 13 + x)] = julia_base(r, row[x]);
            }
        }
        PanelImage p(13, 9);
        julia_colour_rows(base, g, 0, 9, p.pix.data());
        for (int y = 0; y < 9; ++y) {
            std::string got;
            for (int x = 0; x < 13; ++x) {
                got += "0123456789abcdef"[pixel(p, x, y)];
            }
            EXPECT_EQ(got, want[static_cast<std::size_t>(y)]) << bits << " bits, row " << y;
        }
    }
}

// a = 0.5 + 0.5i, b = 0: -a goes to (-0.5 + 0.5i), (1 + i) and back and
// forth; +a to (0.5 - 0.5i), (-1 - i) and back and forth. On 513 x 513 (32
// units a pixel) their points are dots and the lines join them, -a's in
// its colour, +a's in the other.
TEST(Julia, TheCriticalOrbitsAreDrawnOverThePanel) {
    const JuliaRule r = rule_at(16, 11, 9, 1, true);
    const JuliaSample s{2048, 2048, 0, 0};
    const JuliaOrbit minus = julia_orbit(r, s, OrbitRule::MinusA);
    EXPECT_EQ(minus.count, 11);
    ASSERT_EQ(minus.UR.size(), 12u);  // the start and 11 steps
    EXPECT_EQ((std::vector<std::int64_t>(minus.UR.begin(), minus.UR.begin() + 4)),
              (std::vector<std::int64_t>{-2048, -2048, 4096, -2048}));
    EXPECT_EQ((std::vector<std::int64_t>(minus.UI.begin(), minus.UI.begin() + 4)),
              (std::vector<std::int64_t>{-2048, 2048, 4096, 2048}));
    const JuliaOrbit plus = julia_orbit(r, s, OrbitRule::PlusA);
    EXPECT_EQ(plus.count, 11);
    EXPECT_EQ(plus.UR[2], -4096);
    // Only the first kJuliaOrbitSteps steps are kept.
    EXPECT_EQ(julia_orbit(rule_at(16, 1000, 9, 1, true), s, OrbitRule::MinusA).UR.size(),
              static_cast<std::size_t>(kJuliaOrbitSteps) + 1);

    PanelImage p(513, 513);
    julia_draw_orbits(r, s, julia_region_default(16), p);
    EXPECT_EQ(pixel(p, 192, 320), kPanelMinusA);  // -0.5 - 0.5i, the start
    EXPECT_EQ(pixel(p, 191, 321), kPanelMinusA);  // its dot
    EXPECT_EQ(pixel(p, 192, 256), kPanelMinusA);  // on the line to -0.5 + 0.5i
    EXPECT_EQ(pixel(p, 288, 160), kPanelMinusA);  // on the line to 1 + i at (384, 128)
    EXPECT_EQ(pixel(p, 384, 128), kPanelMinusA);
    EXPECT_EQ(pixel(p, 320, 192), kPanelPlusA);  // 0.5 + 0.5i
    EXPECT_EQ(pixel(p, 320, 256), kPanelPlusA);  // on the line to 0.5 - 0.5i
    EXPECT_EQ(pixel(p, 128, 384), kPanelPlusA);  // -1 - i
    EXPECT_EQ(pixel(p, 256, 256), 0);
    EXPECT_EQ(pixel(p, 0, 0), 0);

    // A sample whose set-up fails has no orbits: nothing is drawn.
    EXPECT_TRUE(julia_orbit(r, {4730, 4730, 0, 0}, OrbitRule::PlusA).UR.empty());
    PanelImage none(33, 33);
    julia_draw_orbits(r, {4730, 4730, 0, 0}, julia_region_default(16), none);
    EXPECT_EQ(none, PanelImage(33, 33));
}

// An orbit that leaves the panel is cut at its edge: a = 0, b = 1.5 goes
// 0, 1.5, 4.875, the line runs to the right edge and stops. (With a = 0
// both critical points are 0: +a's orbit, drawn last, covers -a's.)
TEST(Julia, LinesAreCutAtThePanelsEdge) {
    const JuliaRule r = rule_at(16, 11, 9, 1, true);
    PanelImage p(65, 65);
    julia_draw_orbits(r, {0, 0, 6144, 0}, julia_region_default(16), p);
    for (int x = 31; x < 65; ++x) {
        EXPECT_EQ(pixel(p, x, 32), kPanelPlusA) << x;
    }
    EXPECT_EQ(pixel(p, 30, 30), 0);
}
