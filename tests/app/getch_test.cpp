#include "app/getch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/state.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/screen.h"

namespace {

constexpr std::uint8_t SPACE = 32;
constexpr std::uint8_t ARROWUP = 72;  // second code of the cursor-up key

// One GETCH under the back end's control: false when the wait stalled at the
// limit instead of handing back a key.
bool WAIT(std::uint8_t def) {
    return HLRUN([def] {
               GETCH(def);
               return 0;
           }) == 0;
}

struct KeyCase {
    const char* name;
    std::vector<std::uint8_t> keys;  // all scripted at 100 ms
    std::uint8_t CH;                 // handed back
    bool DEMOON;                     // afterwards, from off
    std::size_t bells;
};

TEST(GETCH, HandsBackEachKindOfKey) {
    const KeyCase cases[] = {
        {"Esc", {27}, 27, false, 0},
        {"Ctrl-C counts as Esc", {3}, 27, false, 0},
        {"lower case kept", {'a'}, 97, false, 0},
        {"upper case", {'A'}, 'A', false, 0},
        {"Enter", {13}, 13, false, 0},
        {"digit", {'5'}, '5', false, 0},
        {"D switches demo mode", {'D'}, 0, true, 0},
        {"d switches demo mode", {'d'}, 0, true, 0},
        {"extended key", {0, ARROWUP}, 0, false, 1},
        // The scan code of the arrow is 72, the letter H: it must not come back.
        {"extended key, then a letter", {0, ARROWUP, 'x'}, 0, false, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        OPENGRAPH();
        HLKEYS(100, c.keys);
        ASSERT_TRUE(WAIT('A'));
        EXPECT_EQ(RUN.CH, c.CH);
        EXPECT_EQ(RUN.DEMOON, c.DEMOON);
        EXPECT_EQ(HLBELLS().size(), c.bells);
        EXPECT_EQ(HLNOW(), 100u);
        // The second code of an extended key is taken with it; nothing else is.
        const std::size_t taken = c.keys[0] == 0 ? 2 : 1;
        std::size_t left = 0;
        while (KEYPRESSED()) {
            READKEY();
            ++left;
        }
        EXPECT_EQ(left, c.keys.size() - taken);
    }
}

TEST(GETCH, PauseEndsWithASecondSpaceOrAnyOrdinaryKey) {
    struct PauseCase {
        const char* name;
        std::uint8_t second;  // at 5000 ms, after Space at 100 ms
        std::uint8_t CH;
        bool DEMOON;
    };
    const PauseCase cases[] = {
        {"Space ends the pause", SPACE, 0, false},
        {"D switches and ends the wait", 'D', 0, true},
        {"d switches and ends the wait", 'd', 0, true},
        {"Esc", 27, 27, false},
        {"Ctrl-C", 3, 27, false},
        {"a letter", 'x', 'x', false},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        OPENGRAPH();
        HLKEY(100, SPACE);
        HLKEY(5000, c.second);
        ASSERT_TRUE(WAIT('A'));
        EXPECT_EQ(RUN.CH, c.CH);
        EXPECT_EQ(RUN.DEMOON, c.DEMOON);
        EXPECT_EQ(HLNOW(), 5000u);
        EXPECT_TRUE(HLBELLS().empty());
    }
}

TEST(GETCH, ExtendedKeyDuringAPauseRingsOnceAndThePauseGoesOn) {
    OPENGRAPH();
    HLKEY(100, SPACE);
    HLKEYS(1000, {0, ARROWUP});
    HLKEY(3000, SPACE);
    ASSERT_TRUE(WAIT('A'));
    EXPECT_EQ(RUN.CH, 0);
    EXPECT_EQ(HLNOW(), 3000u);
    EXPECT_EQ(HLBELLS(), std::vector<std::uint64_t>{1000});
}

// Demo mode on, no key: the default comes back after exactly 1000 idle polls
// of 10 ms.
TEST(GETCH, DemoModeHandsBackTheDefaultAfterTenSeconds) {
    for (const std::uint8_t def : {std::uint8_t{'A'}, std::uint8_t{13}}) {
        SCOPED_TRACE(static_cast<int>(def));
        OPENGRAPH();
        RUN.DEMOON = true;
        ASSERT_TRUE(WAIT(def));
        EXPECT_EQ(RUN.CH, def);
        EXPECT_EQ(HLNOW(), 10000u);
        EXPECT_TRUE(RUN.DEMOON);
        EXPECT_TRUE(HLBELLS().empty());
    }
}

TEST(GETCH, AKeyJustBeforeTheTimeoutWins) {
    OPENGRAPH();
    RUN.DEMOON = true;
    HLKEY(9990, 'x');
    ASSERT_TRUE(WAIT('A'));
    EXPECT_EQ(RUN.CH, 'x');
    EXPECT_EQ(HLNOW(), 9990u);
}

TEST(GETCH, WithDemoModeOffTheDefaultNeverComesBack) {
    OPENGRAPH();
    HLSETLIMIT(60000);
    EXPECT_FALSE(WAIT('A'));
    EXPECT_EQ(HLNOW(), 60000u);
}

TEST(GETCH, APausedWaitNeverTimesOut) {
    OPENGRAPH();
    RUN.DEMOON = true;
    HLKEY(100, SPACE);
    HLSETLIMIT(60000);
    EXPECT_FALSE(WAIT('A'));
    EXPECT_EQ(HLNOW(), 60000u);
}

// The pause and the idle count belong to one wait: after the Space that ends
// a pause, the next wait is not paused and counts its ten seconds afresh.
TEST(GETCH, TheNextWaitStartsAfresh) {
    OPENGRAPH();
    RUN.DEMOON = true;
    HLKEY(100, SPACE);
    HLKEY(25000, SPACE);
    ASSERT_TRUE(WAIT('A'));
    EXPECT_EQ(RUN.CH, 0);
    EXPECT_EQ(HLNOW(), 25000u);
    ASSERT_TRUE(WAIT(13));
    EXPECT_EQ(RUN.CH, 13);
    EXPECT_EQ(HLNOW(), 35000u);
}

// Switching in the middle of a demo wait: the count goes on only while demo
// mode is on.
TEST(GETCH, SwitchingDemoModeOffStopsTheCount) {
    OPENGRAPH();
    RUN.DEMOON = true;
    HLKEY(5000, 'D');
    ASSERT_TRUE(WAIT('A'));
    EXPECT_FALSE(RUN.DEMOON);
    HLSETLIMIT(100000);
    EXPECT_FALSE(WAIT('A'));
}

TEST(DEMOTOGG, SwitchingShowsTheNewStateAndTwiceRestoresIt) {
    OPENGRAPH();
    const std::vector<std::uint8_t> on = TEXTALONE(GETMAXY() - 8, "Demo ein");
    const std::vector<std::uint8_t> off = TEXTALONE(GETMAXY() - 8, "Demo aus");
    ASSERT_NE(on, off);

    DEMOTOGG(2);
    EXPECT_TRUE(RUN.DEMOON);
    EXPECT_EQ(BOTTOMROW(), on);
    DEMOTOGG(2);
    EXPECT_FALSE(RUN.DEMOON);
    EXPECT_EQ(BOTTOMROW(), off);
    // Any other mode above 0 redraws the label unchanged.
    DEMOTOGG(1);
    EXPECT_FALSE(RUN.DEMOON);
    EXPECT_EQ(BOTTOMROW(), off);
}

// Erasing writes the label of the current state in colour 0 even when none is
// shown: what lay under its glyphs is gone, the rest stays.
TEST(DEMOTOGG, EraseWritesTheCurrentLabelInColourZero) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "Demo ein" : "Demo aus");
        OPENGRAPH();
        const std::vector<std::uint8_t> glyphs =
            TEXTALONE(GETMAXY() - 8, demo ? "Demo ein" : "Demo aus");
        ASSERT_GT(std::count(glyphs.begin(), glyphs.end(), 10), 0);
        RUN.DEMOON = demo;
        SETCOLOR(5);
        for (int y = GETMAXY() - 8; y < GETMAXY(); ++y) {
            LINE(0, static_cast<std::int16_t>(y), GETMAXX(), static_cast<std::int16_t>(y));
        }
        for (const std::int16_t mode : {std::int16_t{0}, std::int16_t{-3}}) {
            DEMOTOGG(mode);
            const std::vector<std::uint8_t> row = BOTTOMROW();
            ASSERT_EQ(row.size(), glyphs.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                ASSERT_EQ(row[i], glyphs[i] != 0 ? 0 : 5) << "pixel " << i;
            }
            EXPECT_EQ(RUN.DEMOON, demo);
        }
    }
}

}  // namespace
