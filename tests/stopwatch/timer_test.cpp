#include "stopwatch/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/state.h"
#include "keywait/getch.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/screen.h"

namespace {

constexpr std::int32_t kHour = 60 * 60 * 100;  // hundredths

// The bottom row all black.
std::vector<std::uint8_t> blank_row() {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(8 * (GETMAXX() + 1)), 0);
}

TEST(TimeStr, MinutesAndSecondsRoundedAfterTheSplit) {
    struct Case {
        std::int32_t elapsed;
        const char* text;
    };
    const Case cases[] = {
        {0, "0' 0.0\""},
        {70, "0' 0.7\""},
        {1234, "0' 12.3\""},
        {5994, "0' 59.9\""},
        {5996, "0' 60.0\""},  // not 1' 0.0"
        {5999, "0' 60.0\""},
        {6000, "1' 0.0\""},
        {12344, "2' 3.4\""},
        {12346, "2' 3.5\""},
        {450000, "75' 0.0\""},  // minutes are not split into hours
        {8639999, "1439' 60.0\""},
        // An exact half tenth goes up.
        {995, "0' 10.0\""},
        {5, "0' 0.1\""},
        {5995, "0' 60.0\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TIMESTR(c.elapsed), c.text) << c.elapsed;
    }
}

TEST(Timer, StartDrawsNothingAndStopShowsTheElapsedTime) {
    open_graph();
    const std::vector<std::uint8_t> shown = text_alone(GETMAXY() - 8, "Zeit = 1' 2.3\"");
    TIMER(TimerMode::Start);
    EXPECT_EQ(run_state.TIMSTART, 12 * kHour);
    EXPECT_EQ(bottom_row(), blank_row());
    DELAY(62300);
    TIMER(TimerMode::StopAndShow);
    EXPECT_EQ(run_state.TIMSTART, 6230);
    EXPECT_EQ(bottom_row(), shown);
}

TEST(Timer, StartAndStopWithinOneHundredth) {
    open_graph();
    const std::vector<std::uint8_t> shown = text_alone(GETMAXY() - 8, "Zeit = 0' 0.0\"");
    TIMER(TimerMode::Start);
    DELAY(5);
    TIMER(TimerMode::StopAndShow);
    EXPECT_EQ(run_state.TIMSTART, 0);
    EXPECT_EQ(bottom_row(), shown);
}

TEST(Timer, ADrawingPastMidnight) {
    open_graph();
    headless_set_time_of_day(24 * kHour - 50);  // 23:59:59.50
    const std::vector<std::uint8_t> shown = text_alone(GETMAXY() - 8, "Zeit = 0' 0.7\"");
    TIMER(TimerMode::Start);
    EXPECT_EQ(run_state.TIMSTART, 24 * kHour - 50);
    DELAY(700);  // 00:00:00.20
    TIMER(TimerMode::StopAndShow);
    EXPECT_EQ(run_state.TIMSTART, 70);
    EXPECT_EQ(bottom_row(), shown);
}

// Hiding writes the line again in colour 0 from the elapsed time of the stop:
// it reads no clock, so however much later it comes, it erases exactly what
// the stop wrote.
TEST(Timer, HidingReadsNoClock) {
    open_graph();
    TIMER(TimerMode::Start);
    DELAY(1230);
    TIMER(TimerMode::StopAndShow);
    ASSERT_EQ(run_state.TIMSTART, 123);
    DELAY(45000);
    TIMER(TimerMode::Hide);
    EXPECT_EQ(run_state.TIMSTART, 123);
    EXPECT_EQ(bottom_row(), blank_row());
}

// A second hide writes the same texts in colour 0 once more: nothing changes,
// not even the points around the line.
TEST(Timer, HidingTwiceChangesNothing) {
    open_graph();
    TIMER(TimerMode::Start);
    DELAY(4560);
    TIMER(TimerMode::StopAndShow);
    PUTPIXEL(200, static_cast<std::int16_t>(GETMAXY() - 4), 7);
    PUTPIXEL(300, 100, 3);
    TIMER(TimerMode::Hide);
    const std::vector<std::uint8_t> once(screen_pixels(),
                                         screen_pixels() + screen_width() * screen_height());
    TIMER(TimerMode::Hide);
    const std::vector<std::uint8_t> twice(screen_pixels(),
                                          screen_pixels() + screen_width() * screen_height());
    EXPECT_EQ(once, twice);
    EXPECT_EQ(screen_pixel(200, GETMAXY() - 4), 7);
    EXPECT_EQ(screen_pixel(300, 100), 3);
    EXPECT_EQ(run_state.TIMSTART, 456);
}

// The demo label shares the row: a stop or a hide erases it first, and demo
// mode stays as it is.
TEST(Timer, StopAndHideEraseTheDemoLabel) {
    for (const TimerMode mode : {TimerMode::StopAndShow, TimerMode::Hide}) {
        SCOPED_TRACE(mode == TimerMode::Hide ? "hide" : "stop");
        open_graph();
        const std::vector<std::uint8_t> shown = text_alone(GETMAXY() - 8, "Zeit = 0' 3.0\"");
        TIMER(TimerMode::Start);
        DELAY(3000);
        if (mode == TimerMode::Hide) {
            TIMER(TimerMode::StopAndShow);
        }
        DEMOTOGG(DemoToggMode::Switch);  // the label on top of whatever the row shows
        ASSERT_NE(bottom_row(), mode == TimerMode::Hide ? shown : blank_row());
        TIMER(mode);
        EXPECT_EQ(bottom_row(), mode == TimerMode::StopAndShow ? shown : blank_row());
        EXPECT_TRUE(run_state.DEMOON);
        EXPECT_EQ(run_state.TIMSTART, 300);
    }
}

}  // namespace
