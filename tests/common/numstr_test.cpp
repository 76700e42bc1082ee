/*
 * Pins down the number and string helpers at their edges: rounding of halves, padding, and the
 * limits of integers and string length.
 */
#include "common/numstr.h"

#include <gtest/gtest.h>

#include "common/pstr.h"
#include "common/round.h"

struct NumCase {
    double r;
    int w, d;
    const char* text;
};

// w is a minimum width, filled with blanks on the left, and never cuts digits: 5 in width 4 gets
// three blanks, 12345 in width 2 stays whole.
TEST(NumStr, FormatsRoundsAndPads) {
    const NumCase cases[] = {
        {0, 1, 0, "0"},         {7, 1, 0, "7"},       {1439, 1, 0, "1439"},
        {0.5, 1, 0, "1"},       {2.5, 1, 0, "3"},     {59.96, 1, 1, "60.0"},
        {59.94, 1, 1, "59.9"},  {0.7, 1, 1, "0.7"},   {12.34, 1, 1, "12.3"},
        {0.04, 1, 1, "0.0"},    {3.45, 1, 2, "3.45"}, {-1.5, 1, 0, "-2"},
        {-0.25, 1, 1, "-0.3"},  {5, 4, 0, "   5"},    {12345, 2, 0, "12345"},
        {1.05, 6, 1, "   1.1"}, {100, 1, 1, "100.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NUMSTR(c.r, c.w, c.d), c.text) << c.r << " w=" << c.w << " d=" << c.d;
    }
}

TEST(RoundHalf, HalvesGoAwayFromZero) {
    EXPECT_EQ(round_half(2.5), 3);
    EXPECT_EQ(round_half(-2.5), -3);
    EXPECT_EQ(round_half(5611.52), 5612);
    EXPECT_EQ(round_half(-696.32), -696);
    EXPECT_EQ(round_half(0.49), 0);
    // Values beyond the 32-bit range stop at its ends.
    EXPECT_EQ(round_half(1e300), 2147483647);
    EXPECT_EQ(round_half(-1e300), -2147483647 - 1);
}

TEST(StrCat, KeepsAt255Characters) {
    const std::string a(250, 'a');
    // 250 + 7 characters exceed the limit by two, so the last two are dropped.
    const std::string s = str_cat(a, "bcdefgh");
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.substr(250), "bcdef");
    EXPECT_EQ(str_cat(std::string(300, 'x'), "y").size(), 255u);
}
