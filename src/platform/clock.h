// Clock: the local time of day, called by the stopwatch at start and stop.
#pragma once

#include <cstdint>

// Hour 0 ... 23, minute, second, hundredths of the time of day.
void GETTIME(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
             std::uint16_t& hundredths);
