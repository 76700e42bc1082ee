// Placeholder: the platform core is being written.
#include "platform/clock.h"

void GETTIME(std::uint16_t& h, std::uint16_t& m, std::uint16_t& s, std::uint16_t& c) {
    h = m = s = c = 0;
}
