#include "common/round.h"

#include <cmath>
#include <limits>

std::int32_t round_half(double x) {
    // std::round rounds halves away from zero; out-of-range values saturate
    // instead of invoking an undefined conversion.
    const double r = std::round(x);
    if (!(r >= static_cast<double>(std::numeric_limits<std::int32_t>::min()))) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (r > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(r);
}
