// AHIDETYP, the coverage bit map: one bit per view position.
//
// 64 x 512 bytes, the first index (column byte c = VX div 8, 0 ... 63)
// outermost, the second the row VY, -383 ... 128: byte [c, r] lies at offset
// c * 512 + (r + 383), and the bit of (VX, VY) is bit (VX mod 8) of that byte.
// The operations on it live in volume/hide.h.
#pragma once

#include <cstdint>

constexpr int kAhideCols = 64;   // bytes across: 8 * 64 = 2 * PMAX view columns
constexpr int kAhideRows = 512;  // rows per column byte
constexpr int kAhideRow0 = 383;  // offset of row 0 within a column byte
constexpr int kAhideBytes = kAhideCols * kAhideRows;  // 32768

struct AHIDETYP {
    std::uint8_t b[kAhideBytes];
};

static_assert(sizeof(AHIDETYP) == 32768);
