// The seven built-in presets and the fixed-point frame and slice pattern
// derived from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/state.h"

// The preset row of picture n (1 ... 7), as the table holds it (pattern not normalised).
PARAMTYP PRESET(int n);
// The fixed-point frame of parameters p for PLEN samples per edge; normalises
// the direction signs of p in place (0 becomes +1).
FRAMETYP FRAMEOF(PARAMTYP& p, std::int16_t PLEN);
// The normal form of a slice pattern: 1 ... 255 characters of "*" and "-".
std::string SLICENORM(std::string_view pattern);

// Load preset RUN.PICNUM (mapping values outside 1 ... 7 to 1) into PIC,
// derive the frame for ONCE.LAYOUT.PLEN and write the caption "Bild n".
void GETPARAMS();
