// What the back ends share to show and save the screen: the colours, the
// names of saved screens and when a drawing is shown.
#include "platform/shown.h"

#include <gtest/gtest.h>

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
