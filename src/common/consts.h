// Program constants shared by several subsystems.
#pragma once

#include <cstdint>

constexpr std::int16_t PMAX = 256;  // most samples along one edge of the cube
constexpr int LDPMAX = 8;           // binary logarithm of PMAX

constexpr std::uint8_t CR = 13;   // Enter
constexpr std::uint8_t ESC = 27;  // Esc (Ctrl-C, code 3, counts as Esc)

constexpr std::int16_t COLAXIS = 10;  // axis grid and every text of the picture cycle
