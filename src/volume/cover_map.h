// A coverage map sized for a cube of any edge up to kPosterMax samples, for
// posters: the layout of AHIDETYP (common/ahide.h), column bytes outermost,
// with as many column bytes and rows as the cube's view positions need. For
// PLEN 256 it is AHIDETYP byte for byte; the program itself keeps AHIDETYP,
// whose fixed size lets the hot loop index it without a stride.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "volume/hide.h"

struct CoverMap {
    // A view position (VX, VY) of a cube of PLEN samples a side has VX in
    // 0 ... 2 PLEN - 2 and VY in -(PLEN - 1) - ceil((PLEN - 1) / 2) ...
    // floor((PLEN - 1) / 2): 2 PLEN - 1 rows; one spare row, as AHIDETYP has.
    explicit CoverMap(std::int16_t PLEN)
        : cols((2 * PLEN + 6) / 8),
          rows(2 * PLEN),
          row0(PLEN - 1 + PLEN / 2),
          b(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows)) {}

    std::int32_t cols, rows, row0;
    std::vector<std::uint8_t> b;

    std::int32_t offset(std::int16_t VX, std::int16_t VY) const {
        return (std::int32_t{VX} >> 3) * rows + VY + row0;
    }
};

inline bool HIDDEN(const CoverMap& AHIDE, std::int16_t VX, std::int16_t VY) {
    return ((AHIDE.b[static_cast<std::size_t>(AHIDE.offset(VX, VY))] >> (VX & 7)) & 1) != 0;
}

inline bool HIDDENOLD(const CoverMap* AHIDOLDPTR, std::int16_t VX, std::int16_t VY) {
    return HIDDEN(*AHIDOLDPTR, VX, VY);
}

inline void SETHIDDEN(CoverMap& AHIDE, std::int16_t VX, std::int16_t VY) {
    AHIDE.b[static_cast<std::size_t>(AHIDE.offset(VX, VY))] |=
        static_cast<std::uint8_t>(1u << (VX & 7));
}

// Copy the current map whole into the snapshot (both of one size).
inline void snapshot(CoverMap* AHIDOLDPTR, const CoverMap& AHIDE) {
    std::memcpy(AHIDOLDPTR->b.data(), AHIDE.b.data(), AHIDE.b.size());
}
