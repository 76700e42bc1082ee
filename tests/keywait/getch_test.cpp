#include "keywait/getch.h"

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

constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kArrowUp = 72;  // second code of the cursor-up key

// One GETCH under the back end's control: false when the wait stalled at the
// limit instead of handing back a key.
bool wait(std::uint8_t def) {
    return headless_run([def] {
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

TEST(Getch, HandsBackEachKindOfKey) {
    const KeyCase cases[] = {
        {"Esc", {27}, 27, false, 0},
        {"Ctrl-C counts as Esc", {3}, 27, false, 0},
        {"lower case kept", {'a'}, 97, false, 0},
        {"upper case", {'A'}, 'A', false, 0},
        {"Enter", {13}, 13, false, 0},
        {"digit", {'5'}, '5', false, 0},
        {"D switches demo mode", {'D'}, 0, true, 0},
        {"d switches demo mode", {'d'}, 0, true, 0},
        {"extended key", {0, kArrowUp}, 0, false, 1},
        // The scan code of the arrow is 72, the letter H: it must not come back.
        {"extended key, then a letter", {0, kArrowUp, 'x'}, 0, false, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_graph();
        headless_keys(100, c.keys);
        ASSERT_TRUE(wait('A'));
        EXPECT_EQ(run_state.CH, c.CH);
        EXPECT_EQ(run_state.DEMOON, c.DEMOON);
        EXPECT_EQ(headless_bells().size(), c.bells);
        EXPECT_EQ(headless_now(), 100u);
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

TEST(Getch, PauseEndsWithASecondSpaceOrAnyOrdinaryKey) {
    struct PauseCase {
        const char* name;
        std::uint8_t second;  // at 5000 ms, after Space at 100 ms
        std::uint8_t CH;
        bool DEMOON;
    };
    const PauseCase cases[] = {
        {"Space ends the pause", kSpace, 0, false},
        {"D switches and ends the wait", 'D', 0, true},
        {"d switches and ends the wait", 'd', 0, true},
        {"Esc", 27, 27, false},
        {"Ctrl-C", 3, 27, false},
        {"a letter", 'x', 'x', false},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_graph();
        headless_key(100, kSpace);
        headless_key(5000, c.second);
        ASSERT_TRUE(wait('A'));
        EXPECT_EQ(run_state.CH, c.CH);
        EXPECT_EQ(run_state.DEMOON, c.DEMOON);
        EXPECT_EQ(headless_now(), 5000u);
        EXPECT_TRUE(headless_bells().empty());
    }
}

TEST(Getch, ExtendedKeyDuringAPauseRingsOnceAndThePauseGoesOn) {
    open_graph();
    headless_key(100, kSpace);
    headless_keys(1000, {0, kArrowUp});
    headless_key(3000, kSpace);
    ASSERT_TRUE(wait('A'));
    EXPECT_EQ(run_state.CH, 0);
    EXPECT_EQ(headless_now(), 3000u);
    EXPECT_EQ(headless_bells(), std::vector<std::uint64_t>{1000});
}

// Demo mode on, no key: the default comes back after exactly 1000 idle polls
// of 10 ms.
TEST(Getch, DemoModeHandsBackTheDefaultAfterTenSeconds) {
    for (const std::uint8_t def : {std::uint8_t{'A'}, std::uint8_t{13}}) {
        SCOPED_TRACE(static_cast<int>(def));
        open_graph();
        run_state.DEMOON = true;
        ASSERT_TRUE(wait(def));
        EXPECT_EQ(run_state.CH, def);
        EXPECT_EQ(headless_now(), 10000u);
        EXPECT_TRUE(run_state.DEMOON);
        EXPECT_TRUE(headless_bells().empty());
    }
}

TEST(Getch, AKeyJustBeforeTheTimeoutWins) {
    open_graph();
    run_state.DEMOON = true;
    headless_key(9990, 'x');
    ASSERT_TRUE(wait('A'));
    EXPECT_EQ(run_state.CH, 'x');
    EXPECT_EQ(headless_now(), 9990u);
}

TEST(Getch, WithDemoModeOffTheDefaultNeverComesBack) {
    open_graph();
    headless_set_limit(60000);
    EXPECT_FALSE(wait('A'));
    EXPECT_EQ(headless_now(), 60000u);
}

TEST(Getch, APausedWaitNeverTimesOut) {
    open_graph();
    run_state.DEMOON = true;
    headless_key(100, kSpace);
    headless_set_limit(60000);
    EXPECT_FALSE(wait('A'));
    EXPECT_EQ(headless_now(), 60000u);
}

// The pause and the idle count belong to one wait: after the Space that ends
// a pause, the next wait is not paused and counts its ten seconds afresh.
TEST(Getch, TheNextWaitStartsAfresh) {
    open_graph();
    run_state.DEMOON = true;
    headless_key(100, kSpace);
    headless_key(25000, kSpace);
    ASSERT_TRUE(wait('A'));
    EXPECT_EQ(run_state.CH, 0);
    EXPECT_EQ(headless_now(), 25000u);
    ASSERT_TRUE(wait(13));
    EXPECT_EQ(run_state.CH, 13);
    EXPECT_EQ(headless_now(), 35000u);
}

// Switching in the middle of a demo wait: the count goes on only while demo
// mode is on.
TEST(Getch, SwitchingDemoModeOffStopsTheCount) {
    open_graph();
    run_state.DEMOON = true;
    headless_key(5000, 'D');
    ASSERT_TRUE(wait('A'));
    EXPECT_FALSE(run_state.DEMOON);
    headless_set_limit(100000);
    EXPECT_FALSE(wait('A'));
}

TEST(DemoTogg, SwitchingShowsTheNewStateAndTwiceRestoresIt) {
    open_graph();
    const std::vector<std::uint8_t> on = text_alone(GETMAXY() - 8, "Demo ein");
    const std::vector<std::uint8_t> off = text_alone(GETMAXY() - 8, "Demo aus");
    ASSERT_NE(on, off);

    DEMOTOGG(DemoToggMode::Switch);
    EXPECT_TRUE(run_state.DEMOON);
    EXPECT_EQ(bottom_row(), on);
    DEMOTOGG(DemoToggMode::Switch);
    EXPECT_FALSE(run_state.DEMOON);
    EXPECT_EQ(bottom_row(), off);
    // Redraw draws the label again unchanged.
    DEMOTOGG(DemoToggMode::Redraw);
    EXPECT_FALSE(run_state.DEMOON);
    EXPECT_EQ(bottom_row(), off);
}

// Erasing writes the label of the current state in colour 0 even when none is
// shown: what lay under its glyphs is gone, the rest stays.
TEST(DemoTogg, EraseWritesTheCurrentLabelInColourZero) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "Demo ein" : "Demo aus");
        open_graph();
        const std::vector<std::uint8_t> glyphs =
            text_alone(GETMAXY() - 8, demo ? "Demo ein" : "Demo aus");
        ASSERT_GT(std::count(glyphs.begin(), glyphs.end(), 10), 0);
        run_state.DEMOON = demo;
        SETCOLOR(5);
        for (int y = GETMAXY() - 8; y < GETMAXY(); ++y) {
            LINE(0, static_cast<std::int16_t>(y), GETMAXX(), static_cast<std::int16_t>(y));
        }
        // A value below Erase erases as Erase does.
        for (const DemoToggMode mode : {DemoToggMode::Erase, static_cast<DemoToggMode>(-3)}) {
            DEMOTOGG(mode);
            const std::vector<std::uint8_t> row = bottom_row();
            ASSERT_EQ(row.size(), glyphs.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                ASSERT_EQ(row[i], glyphs[i] != 0 ? 0 : 5) << "pixel " << i;
            }
            EXPECT_EQ(run_state.DEMOON, demo);
        }
    }
}

}  // namespace
