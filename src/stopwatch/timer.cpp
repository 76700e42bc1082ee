// The stopwatch. run_state.TIMSTART holds the time of day of the start from a
// start to the next stop, and the elapsed time after a stop, both in
// hundredths of a second; hiding the time line leaves it alone, so the line
// can be erased by writing it again.
#include "stopwatch/timer.h"

#include "common/consts.h"
#include "common/fixed.h"
#include "common/numstr.h"
#include "common/pstr.h"
#include "common/state.h"
#include "keywait/getch.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/graph.h"

namespace {

constexpr std::int32_t kHundPerSec = 100;
constexpr std::int32_t kHundPerMin = 60 * kHundPerSec;
constexpr std::int32_t kHundPerDay = 24 * 60 * kHundPerMin;

// The time of day in hundredths since midnight, 0 ... 8 639 999, formed in
// 32 bits (unsigned, so that a clock reading out of range wraps instead of
// overflowing).
std::int32_t time_of_day() {
    std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    GETTIME(hour, minute, second, hundredths);
    const std::uint32_t t =
        ((std::uint32_t{hour} * 60 + minute) * 60 + second) * kHundPerSec + hundredths;
    return static_cast<std::int32_t>(t);
}

}  // namespace

std::string TIMESTR(std::int32_t TIMSTART) {
    const std::string minutes = NUMSTR(TIMSTART / kHundPerMin, 1, 0);
    // The seconds are rounded after the split into minutes, so the last half
    // tenth of a minute shows as 60.0 seconds beside the unchanged minutes
    // (5996 hundredths: 0' 60.0"). An exact half tenth goes up: 9.95 seconds
    // show as 10.0.
    const std::string seconds = NUMSTR((TIMSTART % kHundPerMin) / double{kHundPerSec}, 1, 1);
    return str_cat(str_cat(str_cat(minutes, "' "), seconds), "\"");
}

void TIMER(TimerMode mode) {
    if (mode == TimerMode::Start) {
        run_state.TIMSTART = time_of_day();
        return;
    }
    if (mode == TimerMode::StopAndShow) {
        run_state.TIMSTART = timer_elapsed();
    }
    // The demo label shares the bottom row: it goes first. Hiding writes the
    // line again in colour 0 from the unchanged elapsed time.
    DEMOTOGG(DemoToggMode::Erase);
    const std::int16_t colour = mode == TimerMode::StopAndShow ? COLAXIS : 0;
    SETCOLOR(colour);
    time_line(screen_canvas(), colour, run_state.TIMSTART);
}

std::int32_t timer_elapsed() {
    // Wider than 32 bits: TIMSTART is whatever the last start or stop left.
    std::int64_t elapsed = std::int64_t{time_of_day()} - run_state.TIMSTART;
    if (elapsed < 0) {
        // The drawing ran past midnight; one day is added, so a drawing
        // of a day or longer shows modulo 24 hours.
        elapsed += kHundPerDay;
    }
    return static_cast<std::int32_t>(elapsed);
}

void time_line(const Canvas& to, std::int32_t colour, std::int32_t elapsed, std::int32_t scale) {
    canvas_text(to, colour, 0, to.h - 9 * scale, str_cat("Zeit = ", TIMESTR(elapsed)), scale);
}
