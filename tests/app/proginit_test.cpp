#include "app/proginit.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    int w, h;
    std::int16_t PLEN, VX0, VY0;
};

TEST(SCREENLAYOUT, CentresTheCube) {
    const LayoutCase cases[] = {
        {640, 480, 238, 82, 359},  {640, 350, 173, 147, 261},
        {640, 200, 98, 222, 149},  {320, 200, 98, 62, 149},
        {720, 348, 172, 188, 260}, {1024, 768, 256, 256, 512},  // 382 before the cap
    };
    for (const LayoutCase& c : cases) {
        const LAYOUTTYP L =
            SCREENLAYOUT(static_cast<std::int16_t>(c.w - 1), static_cast<std::int16_t>(c.h - 1));
        EXPECT_EQ(L.PLEN, c.PLEN) << c.w << " x " << c.h;
        EXPECT_EQ(L.VX0, c.VX0) << c.w << " x " << c.h;
        EXPECT_EQ(L.VY0, c.VY0) << c.w << " x " << c.h;
    }
}

struct LevelCase {
    std::int16_t v, band, out;
};

TEST(RGBLEVEL, BrightensPerBand) {
    const LevelCase cases[] = {
        {25, 1, 35}, {0, 1, 5},   {32, 1, 43},  // 38.4 gives 38
        {32, 2, 61},                            // 51.2 gives 51
        {0, 2, 10},  {50, 2, 63},               // 90 capped
        {20, 0, 20}, {20, 3, 20}, {20, -1, 20}, {70, 0, 63},
        {45, 1, 59}, {48, 1, 63}, {5, 1, 11},  // 6.0 exactly
    };
    for (const LevelCase& c : cases) {
        EXPECT_EQ(RGBLEVEL(c.v, c.band), c.out) << "RGBLEVEL(" << c.v << ", " << c.band << ")";
    }
}

}  // namespace
