#include "explore/status.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/round.h"
#include "params/getparams.h"

namespace {

// The unit's shortest decimal, worked out by hand: 1032 / 4096 is
// 0.251953125, and 0.252 is 1032.19 units; 0.25 would be 1024.
TEST(ExploreStatus, NumbersTakeTheDecimalsTheirUnitNeeds) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},          {1032, "0.252"},   {-5120, "-1.25"},     {43, "0.0105"}, {1, "0.0002"},
        {-1, "-0.0002"},   {32767, "7.9998"}, {-32768, "-8"},       {2048, "0.5"},  {5612, "1.37"},
        {-409, "-0.0999"}, {3154, "0.77"},    {-65535, "-15.9998"},
    };
    for (const auto& [units, text] : cases) {
        EXPECT_EQ(unit_text(units, 16), text) << units;
    }
}

// Every unit of the range reads back from its text, which has at most four
// decimals, and the text with one decimal fewer (rounded) does not.
TEST(ExploreStatus, EveryUnitReadsBackFromTheShortestText) {
    const auto reads = [](const std::string& t) {
        return round_half(std::strtod(t.c_str(), nullptr) * 4096.0);
    };
    for (std::int32_t u = -32768; u <= 32767; ++u) {
        const std::string t = unit_text(u, 16);
        ASSERT_EQ(reads(t), u) << t;
        const std::size_t point = t.find('.');
        if (point == std::string::npos) {
            continue;
        }
        const int decimals = static_cast<int>(t.size() - point - 1);
        ASSERT_LE(decimals, 4) << t;
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*f", decimals - 1, u / 4096.0);
        ASSERT_NE(reads(shorter), u) << t;
    }
}

// The README's names, each axis from its first sample to its far end (so
// picture 2's falling axes read from 1.25 down), and the rest by name.
TEST(ExploreStatus, TheViewLinesNameEveryParameter) {
    EXPECT_EQ(
        view_lines(preset(1)),
        (std::vector<std::string>{"Re a -1.25 to 1.25  Im a -1.25 to 1.25  Re b 1.25 to -1.25",
                                  "Im b 0  steps 9-11  colour step 1  filled  orbit from -a"}));
    EXPECT_EQ(view_lines(preset(2))[0],
              "Re a 1.25 to -1.25  Im a 1.25 to -1.25  Re b 1.25 to -1.25");
    EXPECT_EQ(view_lines(preset(3))[1],
              "Im b twice Re b  steps 9-11  colour step 1  filled  orbit from -a");
    EXPECT_EQ(
        view_lines(preset(5)),
        (std::vector<std::string>{"Re a 0.7 to 0.77  Im a -0.17 to -0.0999  Re b 0 to 0.07",
                                  "Im b 0  steps 9-50  colour step 5  not filled  orbit from -a"}));
    EXPECT_EQ(view_lines(preset(7))[1], "Im b 0  steps 7-11  colour step 1  filled  orbit from b");
}

// At 32 and 64 bits the axes show at the middle of the cube to the
// decimals a tenth of the edge needs, with the edge where there is room,
// and the width begins the second line: every view on the way from
// picture 5 to the finest step of 64 bits fits the strip.
TEST(ExploreStatus, DeepViewsShowTheirMiddleAndWidth) {
    PictureParams v = preset(5);
    v.precision = 32;
    v.XBEG_R.units = 2867 << 16;
    v.YBEG_R.units = -696 << 16;
    v.ZBEG_R.units = 0;
    v.LEN_R.units = 287 << 16;
    EXPECT_EQ(view_lines(v),
              (std::vector<std::string>{
                  "Re a 0.735  Im a -0.135  Re b 0.035  edge 0.0701",
                  "32 bits  Im b 0  steps 9-50  colour step 5  not filled  orbit from -a"}));
    Explore e = explore_start(preset(5), 5);
    int deep = 0;
    while (!explore_step(e, ExploreKeyCode{false, '+'}, std::nullopt, 238).bell) {
        for (const std::string& l : view_lines(e.view)) {
            EXPECT_LE(l.size(), static_cast<std::size_t>(kStripColumns)) << l;
        }
        deep += e.view.precision == 64;
    }
    EXPECT_EQ(deep, 32);
    EXPECT_TRUE(view_lines(e.view)[1].starts_with("64 bits  Im b 0  steps 9-50"));
}

// The pointer line puts the escape count first, or says that the orbit
// never escaped.
TEST(ExploreStatus, ThePointerLineStartsWithTheCount) {
    PointSample s;
    s.AR = 1032;
    s.AI = -43;
    s.BR = 5120;
    s.BI = 0;
    s.count = 7;
    EXPECT_EQ(pointer_line(s, preset(1)),
              "escape at step 7  Re a 0.252  Im a -0.0105  Re b 1.25  Im b 0");
    s.count = 11;
    EXPECT_EQ(pointer_line(s, preset(1)), "no escape  Re a 0.252  Im a -0.0105  Re b 1.25  Im b 0");
    EXPECT_EQ(pointer_line(std::nullopt, preset(1)), "");
}

// With the Julia panel open, a fifth line gives the counts of both
// critical orbits of the panel's sample: a = 1, b = 0.5 goes from -a to
// 2.5, which escapes after a step, and from +a to -1.5, 1.625, ... for 6
// steps (worked out by hand from the orbit test).
TEST(ExploreStatus, TheJuliaLineGivesBothCriticalCounts) {
    PointSample s;
    s.AR = 4096;
    s.BR = 2048;
    PictureParams v = preset(1);
    EXPECT_EQ(julia_line(s, v), "Julia set  from -a: escape at step 1  from +a: escape at step 6");
    v.ITERMAX = 6;
    EXPECT_EQ(julia_line(s, v), "Julia set  from -a: escape at step 1  from +a: no escape");
    EXPECT_EQ(julia_line(std::nullopt, v),
              "Julia set: the pointer over a point of the picture picks its sample");
    Explore e = explore_start(v, 1);
    EXPECT_EQ(status_lines(e, s).size(), static_cast<std::size_t>(kStatusLines));
    e.julia = true;
    e.help = true;
    const std::vector<std::string> lines = status_lines(e, s);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kStatusLines) + 1);
    EXPECT_EQ(lines.back(), julia_line(s, v));
}

// The widest numbers there are still fit the strip whole: every start at
// -8 falling, the edge just below 8, the band and colour step at 32767.
TEST(ExploreStatus, TheWidestLinesFitTheStrip) {
    PictureParams v = preset(1);
    v.XBEG_R = v.YBEG_R = v.ZBEG_R = v.TBEG_R = Units{-32768};
    v.XDIR = v.YDIR = v.ZDIR = -1;
    v.LEN_R = Units{32767};
    v.ITERMAX = v.ITERMIN = v.COLSTEP = 32767;
    v.FILLED = false;
    v.orbit = OrbitRule::Both;  // the longest of the rules' words
    PointSample s;
    s.AR = s.AI = s.BR = s.BI = -32767;
    s.count = 32766;
    Explore e = explore_start(v, 1);
    std::vector<std::string> lines = status_lines(e, s);
    e.help = true;
    for (const std::string& l : status_lines(e, s)) {
        lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 2u * kStatusLines);
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), static_cast<std::size_t>(kStripColumns)) << l;
    }
    EXPECT_EQ(lines[2].rfind("escape at step 32766  ", 0), 0u);
}

}  // namespace
