// Placeholder: the orbit test is being written.
#include "render/orbit.h"

std::int16_t ORBIT(std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool, std::int16_t) {
    return 0;
}
