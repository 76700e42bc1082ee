// Placeholder: the SDL back end is being written.
#include "platform/i_backend.h"

#include <cstdlib>

std::int16_t I_OPEN(int, int) { return -2; }
void I_CLOSE() {}
void I_POLL() {}
void I_WAIT() {}
void I_DELAY(std::uint16_t) {}
void I_TONE(std::uint16_t) {}
void I_BELL() {}
std::int32_t I_TIMEOFDAY() { return 0; }
void I_HALT(int code) { std::exit(code); }
