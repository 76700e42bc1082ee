// Rounding of reals to integers: to the nearest integer, halves away from
// zero (2.5 gives 3, -2.5 gives -3). Used for the fixed-point conversion and
// steps, the grid positions and the palette values.
#pragma once

#include <cstdint>

std::int32_t round_half(double x);
