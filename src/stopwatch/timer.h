// The stopwatch: drawing time of a picture and its line at the bottom.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"

// What TIMER does. The values are the original mode numbers; any value
// other than Start and StopAndShow hides as Hide does.
enum class TimerMode : std::int16_t {
    Hide = 0,         // erase the time line; the elapsed time stays
    Start = 1,        // start the stopwatch; draws nothing
    StopAndShow = 2,  // stop it, keep the elapsed time and show the time line
};

void TIMER(TimerMode mode);
// The hundredths of a second since the last Start, as StopAndShow would
// take them now; the stopwatch goes on. For a drawing whose time line is
// drawn elsewhere than on the screen.
std::int32_t timer_elapsed();
// The time line of an elapsed time in hundredths, "Zeit = " and its
// TIMESTR, on the bottom text row of to in colour (a poster's at scale times
// the font).
void time_line(const Canvas& to, std::int32_t colour, std::int32_t elapsed, std::int32_t scale = 1);
// The time line's text of an elapsed time in hundredths: minutes, "' ", seconds, '"'.
std::string TIMESTR(std::int32_t TIMSTART);
