// Projection and the coverage bit maps. These run for every sample of the
// cube: inline, no bounds tests. Callers keep VX within 0 ... 511 and VY
// within -383 ... 128.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/ahide.h"
#include "common/fixed.h"

struct ViewPos {
    std::int16_t VX, VY;
};

// View position of sample (PX, PY, PZ) in the oblique projection: a step
// along x moves one pixel right and half a pixel down, along y one right and
// half up, along z one up. The halving is an arithmetic shift, so a
// difference of -1 gives -1, not 0.
inline ViewPos VCOORD(std::int16_t PX, std::int16_t PY, std::int16_t PZ) {
    return {narrow16(PX + PY), narrow16(sar(PX - PY, 1) - PZ)};
}

// Byte offset of view position (VX, VY) in a map: the column byte VX div 8
// times 512, plus the row counted from -383. Exact in int32 for every
// position inside the map (0 ... 32767).
inline std::int32_t ahide_offset(std::int16_t VX, std::int16_t VY) {
    return (std::int32_t{VX} & ~7) * 64 + VY + kAhideRow0;
}

// The coverage bit of (VX, VY) in the current map.
inline bool HIDDEN(const AHIDETYP& AHIDE, std::int16_t VX, std::int16_t VY) {
    return ((AHIDE.b[ahide_offset(VX, VY)] >> (VX & 7)) & 1) != 0;
}

// The coverage bit of (VX, VY) in the snapshot.
inline bool HIDDENOLD(const AHIDETYP* AHIDOLDPTR, std::int16_t VX, std::int16_t VY) {
    return HIDDEN(*AHIDOLDPTR, VX, VY);
}

// Set the coverage bit of (VX, VY) in the current map; every other bit stays.
inline void SETHIDDEN(AHIDETYP& AHIDE, std::int16_t VX, std::int16_t VY) {
    AHIDE.b[ahide_offset(VX, VY)] |= static_cast<std::uint8_t>(1u << (VX & 7));
}

// Copy the current map whole into the snapshot.
inline void snapshot(AHIDETYP* AHIDOLDPTR, const AHIDETYP& AHIDE) {
    std::memcpy(AHIDOLDPTR, &AHIDE, sizeof AHIDE);
}
