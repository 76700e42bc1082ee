// Placeholder: the stopwatch is being written.
#include "stopwatch/timer.h"

void TIMER(std::int16_t) {}
std::string TIMESTR(std::int32_t) { return {}; }
