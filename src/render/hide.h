// Projection and the coverage bit maps. These run for every sample of the
// cube: inline, no bounds tests. Callers keep VX within 0 ... 511 and VY
// within -383 ... 128.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/ahide.h"

struct VPOSTYP {
    std::int16_t VX, VY;
};

// View position of sample (PX, PY, PZ) in the oblique projection.
VPOSTYP VCOORD(std::int16_t PX, std::int16_t PY, std::int16_t PZ);

// The coverage bit of (VX, VY) in the current map.
bool HIDDEN(const AHIDETYP& AHIDE, std::int16_t VX, std::int16_t VY);
// The coverage bit of (VX, VY) in the snapshot.
bool HIDDENOLD(const AHIDETYP* AHIDOLDPTR, std::int16_t VX, std::int16_t VY);
// Set the coverage bit of (VX, VY) in the current map.
void SETHIDDEN(AHIDETYP& AHIDE, std::int16_t VX, std::int16_t VY);
// Copy the current map whole into the snapshot.
void SNAPSHOT(AHIDETYP* AHIDOLDPTR, const AHIDETYP& AHIDE);
