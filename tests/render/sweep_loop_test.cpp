// The slice loop: which slices are drawn and how, b of each slice, the
// keyboard poll after every slice and the stopwatch around the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/sweep.h"

namespace {

// What the slice loop handed to each slice.
struct SLICEREC {
    std::int16_t PZ, BR, BI;
    bool PLANE1;
    std::uint64_t at_ms;
};
std::vector<SLICEREC> RECS;
// A key scripted while slice KEYATPZ is drawn (-1: none).
int KEYATPZ = -1;
std::uint8_t KEYCODE = 0;
// Whether the recorded slices are drawn too (by the reference slice).
bool DRAW = false;

// Records the slice; draws nothing unless DRAW.
SWEEPSTATSTYP RECSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP) {
    RECS.push_back({IN.PZ, IN.BR, IN.BI, S.PLANE1, HLNOW()});
    if (IN.PZ == KEYATPZ) {
        HLKEY(HLNOW(), KEYCODE);
    }
    return DRAW ? REFSLICE(IN, S, AHIDE, SNAP) : SWEEPSTATSTYP{};
}

class SliceLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        HLRESET();
        PROGINIT();  // 640 x 480: PLEN 238
        RECS.clear();
        KEYATPZ = -1;
        DRAW = false;
    }
    void TearDown() override { PROGEXIT(); }

    void PARAMS(std::int16_t picnum) {
        RUN.PICNUM = picnum;
        CLEARDEVICE();
        GETPARAMS();
        CLEARDEVICE();  // the caption is not part of what is looked at here
    }

    // The bottom text row as it is, and as the text alone in colour 10 draws it.
    static std::vector<std::uint8_t> BOTTOMROW() {
        std::vector<std::uint8_t> row;
        for (int y = GETMAXY() - 8; y <= GETMAXY(); ++y) {
            for (int x = 0; x <= GETMAXX(); ++x) {
                row.push_back(SCRPIXEL(x, y));
            }
        }
        return row;
    }
    // Is the bottom row exactly the time line "Zeit = <time>"? Clears the screen.
    static bool TIMELINEIS(const std::string& time) {
        const std::vector<std::uint8_t> shown = BOTTOMROW();
        CLEARDEVICE();
        SETCOLOR(10);
        std::string line = "Zeit = ";
        line += time;
        OUTTEXTXY(0, static_cast<std::int16_t>(GETMAXY() - 8), line);
        return shown == BOTTOMROW();
    }
    // Pixels that are not 0 above the bottom text row.
    static std::uint64_t LITABOVE() {
        std::uint64_t n = 0;
        for (int y = 0; y < GETMAXY() - 8; ++y) {
            for (int x = 0; x <= GETMAXX(); ++x) {
                n += SCRPIXEL(x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }
};

struct DRAWN {
    std::int16_t PZ;
    bool PLANE1;
};

std::vector<DRAWN> DRAWNOF() {
    std::vector<DRAWN> d;
    for (const auto& r : RECS) {
        d.push_back({r.PZ, r.PLANE1});
    }
    return d;
}

// Groups of drawn slices from the top down: slices top ... bottom, the first
// one drawn with PLANE1 as given and the others below it with PLANE1 false.
struct GROUP {
    std::int16_t top, bottom;
    bool PLANE1;
};

void EXPECTDRAWN(const std::vector<GROUP>& groups) {
    std::vector<DRAWN> want;
    for (const auto& g : groups) {
        for (std::int16_t PZ = g.top; PZ >= g.bottom; --PZ) {
            want.push_back({PZ, PZ == g.top && g.PLANE1});
        }
    }
    const std::vector<DRAWN> got = DRAWNOF();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].PZ, want[i].PZ) << "slice number " << i;
        EXPECT_EQ(got[i].PLANE1, want[i].PLANE1) << "slice " << want[i].PZ;
    }
}

}  // namespace

TEST_F(SliceLoop, PresetFourDrawsEightOfEveryTwentyThree) {
    ASSERT_EQ(ONCE.LAYOUT.PLEN, 238);
    PARAMS(4);
    PICTUREBY(RECSLICE);
    // 237 ... 230, then 214 ... 207 below fifteen skipped slices, ... 7 ... 0.
    std::vector<GROUP> groups{{237, 230, false}};
    for (std::int16_t top = 214; top >= 7; top = static_cast<std::int16_t>(top - 23)) {
        groups.push_back({top, static_cast<std::int16_t>(top - 7), true});
    }
    EXPECTDRAWN(groups);
    EXPECT_EQ(RECS.size(), 88u);
}

TEST_F(SliceLoop, PresetSixSkipsTheTopSlice) {
    PARAMS(6);
    PICTUREBY(RECSLICE);
    EXPECTDRAWN(
        {{228, 224, true}, {172, 168, true}, {116, 112, true}, {60, 56, true}, {4, 0, true}});
}

TEST_F(SliceLoop, PictureThreeTakesImBFromReB) {
    PARAMS(3);
    ASSERT_EQ(PIC.F.ZSTEP, -43);
    PICTUREBY(RECSLICE);
    ASSERT_EQ(RECS.size(), 238u);
    EXPECT_EQ(RECS.front().BI, -10142);
    EXPECT_EQ(RECS.back().BI, 10240);
    for (std::size_t i = 0; i < RECS.size(); ++i) {
        EXPECT_EQ(RECS[i].BR, -5071 + 43 * static_cast<int>(i)) << RECS[i].PZ;
        EXPECT_EQ(RECS[i].BI, 2 * RECS[i].BR) << RECS[i].PZ;
    }
}

TEST_F(SliceLoop, OtherPicturesKeepImBFixed) {
    for (std::int16_t n : {1, 2, 7}) {
        PARAMS(n);
        RECS.clear();
        PICTUREBY(RECSLICE);
        ASSERT_EQ(RECS.size(), 238u);
        for (const auto& r : RECS) {
            ASSERT_EQ(r.BI, PIC.F.TBEG) << "picture " << n << " slice " << r.PZ;
        }
    }
}

TEST_F(SliceLoop, AllSkippedDrawsNothingButPollsAndTimes) {
    PARAMS(1);
    PIC.P.SLICES = std::string(1, '-');  // every slice skipped
    int polls = 0;
    HLONPOLL([&](std::uint64_t) { ++polls; });
    PICTURE();
    HLONPOLL({});
    EXPECT_EQ(polls, 238);
    EXPECT_EQ(SWEEPSTATS().samples, 0u);
    EXPECT_EQ(SWEEPSTATS().plotted, 0u);
    EXPECT_EQ(LITABOVE(), 0u);
    EXPECT_TRUE(TIMELINEIS("0' 0.0\""));
    EXPECT_EQ(RUN.CH, 0);
}

TEST_F(SliceLoop, ACubeWithoutSamplesIsAnEmptyDrawing) {
    PARAMS(1);
    ONCE.LAYOUT.PLEN = 0;
    int polls = 0;
    HLONPOLL([&](std::uint64_t) { ++polls; });
    PICTUREBY(RECSLICE);
    HLONPOLL({});
    EXPECT_TRUE(RECS.empty());
    EXPECT_EQ(polls, 0);
    EXPECT_TRUE(TIMELINEIS("0' 0.0\""));
}

struct KeyCase {
    const char* what;
    std::vector<std::uint8_t> codes;  // waiting before the drawing starts
    std::size_t slices;               // drawn
    std::uint8_t CH;                  // left in CH
    std::size_t bells;
    bool demo;  // DEMOON afterwards
};

TEST_F(SliceLoop, KeysBetweenSlices) {
    const KeyCase cases[] = {
        {"Enter stops after the slice", {13}, 1, 13, 0, false},
        {"Esc stops after the slice", {27}, 1, 27, 0, false},
        {"Ctrl-C counts as Esc", {3}, 1, 27, 0, false},
        {"a letter rings the bell", {'x'}, 238, 0, 1, false},
        {"a digit rings the bell", {'5'}, 238, 0, 1, false},
        {"d switches demo mode", {'d'}, 238, 0, 0, true},
        {"an extended key rings the bell once", {0, 59}, 238, 0, 1, false},
        {"the key after a refused one waits for the next poll", {'x', 13}, 2, 13, 1, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        PARAMS(1);
        HLKEYS(HLNOW(), c.codes);
        PICTUREBY(RECSLICE);
        EXPECT_EQ(RECS.size(), c.slices) << c.what;
        EXPECT_EQ(RUN.CH, c.CH) << c.what;
        EXPECT_EQ(HLBELLS().size(), c.bells) << c.what;
        EXPECT_EQ(RUN.DEMOON, c.demo) << c.what;
        // The stop erased a demo label that was switched on meanwhile.
        EXPECT_TRUE(TIMELINEIS("0' 0.0\"")) << c.what;
    }
}

TEST_F(SliceLoop, AKeyDuringTheBottomSliceIsStillTaken) {
    PARAMS(1);
    KEYATPZ = 0;
    KEYCODE = 13;
    PICTUREBY(RECSLICE);
    EXPECT_EQ(RECS.size(), 238u);
    EXPECT_EQ(RUN.CH, 13);
    EXPECT_EQ(HLPENDINGKEYS(), 0u);
}

TEST_F(SliceLoop, EnterDuringASliceStopsTheFullDrawing) {
    PARAMS(1);
    KEYATPZ = 237;
    KEYCODE = 13;
    DRAW = true;
    PICTUREBY(RECSLICE);
    EXPECT_EQ(RECS.size(), 1u);
    EXPECT_EQ(RUN.CH, 13);
    EXPECT_EQ(SWEEPSTATS().samples, 238u * 238u);
    // The top slice is on the screen (it lies clear of the bottom text row).
    EXPECT_GT(SWEEPSTATS().plotted, 0u);
    EXPECT_EQ(LITABOVE(), SWEEPSTATS().plotted);
    EXPECT_TRUE(TIMELINEIS("0' 0.0\""));
}

TEST_F(SliceLoop, SpacePausesAndThePauseCounts) {
    PARAMS(1);
    HLKEY(HLNOW(), ' ');
    HLKEY(HLNOW() + 5000, ' ');
    PICTUREBY(RECSLICE);
    ASSERT_EQ(RECS.size(), 238u);
    EXPECT_EQ(RECS[0].at_ms, 0u);
    EXPECT_GE(RECS[1].at_ms, 5000u);  // the pause came after the first slice
    EXPECT_LT(RECS[1].at_ms, 5100u);
    EXPECT_EQ(RUN.CH, 0);
    EXPECT_TRUE(HLBELLS().empty());
    EXPECT_GE(RUN.TIMSTART, 500);  // the second Space is read at 5000 ms or one poll later
    EXPECT_LE(RUN.TIMSTART, 501);
    EXPECT_TRUE(TIMELINEIS("0' 5.0\""));
}
