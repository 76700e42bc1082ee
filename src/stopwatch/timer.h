// The stopwatch: drawing time of a picture and its line at the bottom.
#pragma once

#include <cstdint>
#include <string>

// 1: start; 2: stop and show the time line; any other: hide it.
void TIMER(std::int16_t mode);
// The time line's text of an elapsed time in hundredths: minutes, "' ", seconds, '"'.
std::string TIMESTR(std::int32_t TIMSTART);
