// The orbit test: for how many steps the orbit of f(u) = u^3 - 3a^2 u + b
// stays bounded, in 16-bit fixed point (see common/fixed.h).
#pragma once

#include <cstdint>

// ITERATIONS for a = AR + i AI, b = BR + i BI; the orbit starts at b when
// FROMB (picture 7), otherwise at -a.
std::int16_t ORBIT(std::int16_t AR, std::int16_t AI, std::int16_t BR, std::int16_t BI, bool FROMB,
                   std::int16_t ITERMAX);
