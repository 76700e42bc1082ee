// What the back ends share to show and save the screen: the colours, the
// names of saved screens and when a drawing is shown.
#include "platform/shown.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(Colour8bit, WidensSixBitComponentsAsThePngDoes) {
    // (v << 2) | (v >> 4) by hand: 32 -> 128 | 2, 25 -> 100 | 1, 1 -> 4 | 0.
    EXPECT_EQ(colour_8bit(0), 0);
    EXPECT_EQ(colour_8bit(63), 255);
    EXPECT_EQ(colour_8bit(32), 130);
    EXPECT_EQ(colour_8bit(25), 101);
    EXPECT_EQ(colour_8bit(1), 4);
    // Out of the table's range: held to it.
    EXPECT_EQ(colour_8bit(-5), 0);
    EXPECT_EQ(colour_8bit(99), 255);
}

TEST(NumberedName, FourDigitsAtLeast) {
    EXPECT_EQ(numbered_name("cubic3d", 1), "cubic3d-0001.png");
    EXPECT_EQ(numbered_name("dir/cubic3d", 42), "dir/cubic3d-0042.png");
    EXPECT_EQ(numbered_name("cubic3d", 9999), "cubic3d-9999.png");
    EXPECT_EQ(numbered_name("cubic3d", kScreenNumberMax), "cubic3d-999999.png");
}

TEST(RedrawDue, OncePerPeriodAndAtMostATwentiethOfTheTime) {
    using std::chrono::milliseconds;
    const std::chrono::steady_clock::time_point t0{std::chrono::seconds(100)};
    const milliseconds period(16);
    EXPECT_TRUE(redraw_due({}, period, milliseconds(5), t0)) << "never shown";
    EXPECT_FALSE(redraw_due(t0, period, milliseconds(0), t0 + milliseconds(15)));
    EXPECT_TRUE(redraw_due(t0, period, milliseconds(0), t0 + milliseconds(16)));
    // Showing costs 5 ms: not before 95 ms.
    EXPECT_FALSE(redraw_due(t0, period, milliseconds(5), t0 + milliseconds(94)));
    EXPECT_TRUE(redraw_due(t0, period, milliseconds(5), t0 + milliseconds(95)));
}

}  // namespace

// With the Julia panel, picture, panel and strip are laid out as one
// rectangle of their shown aspect: the picture's part on the left, the
// panel's on the right, the strip below both.
TEST(PlanAreas, ThePanelBesideThePictureTheStripBelowBoth) {
    EXPECT_EQ(share_of(2240, 640, 480), 1280);
    EXPECT_EQ(share_of(2240, 640, 0), 2240);

    ShownAreas a = plan_areas(640, 480, 40, 480, 2240, 1040, ScaleMode::Integer);
    EXPECT_EQ(std::tuple(a.picture.x, a.picture.y, a.picture.w, a.picture.h),
              std::tuple(0, 0, 1280, 960));
    EXPECT_EQ(std::tuple(a.panel.x, a.panel.y, a.panel.w, a.panel.h),
              std::tuple(1280, 0, 960, 960));
    EXPECT_EQ(std::tuple(a.strip_top, a.strip_bottom), std::tuple(960, 1040));
    // Full HD, filled: 1120 x 520 scaled to 1920 x 891, in the middle.
    a = plan_areas(640, 480, 40, 480, 1920, 1080, ScaleMode::Fill);
    EXPECT_EQ(std::tuple(a.picture.x, a.picture.y, a.picture.w, a.picture.h),
              std::tuple(0, 94, 1097, 822));
    EXPECT_EQ(std::tuple(a.panel.x, a.panel.w), std::tuple(1097, 823));
    EXPECT_EQ(std::tuple(a.strip_top, a.strip_bottom), std::tuple(94 + 822, 94 + 891));
    // Without the panel, the picture has the rows above the strip.
    a = plan_areas(640, 480, 40, 0, 1280, 1040, ScaleMode::Integer);
    EXPECT_EQ(std::tuple(a.picture.w, a.picture.h, a.panel.w), std::tuple(1280, 960, 0));
}
