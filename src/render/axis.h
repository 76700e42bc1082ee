// The axis grid and the axis erase.
#pragma once

#include <cstdint>

// The sample index of grid coordinate a (0 ... 10) for PLEN samples per edge.
std::int16_t AXISPOS(std::int16_t a, std::int16_t PLEN);
// Draw the axis grid with its labels.
void AXISDRAW();
// Set every pixel that shows no plotted point to colour 0.
void AXISERASE();
