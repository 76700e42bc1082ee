// The seven built-in presets and the fixed-point frame and slice pattern
// derived from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/state.h"

// The preset row of picture n (1 ... 7), as the table holds it (pattern not normalised).
PictureParams preset(int n);
// The fixed-point frame of parameters p for PLEN samples per edge; normalises
// the direction signs of p in place (0 becomes +1).
FixedFrame frame_of(PictureParams& p, std::int16_t PLEN);
// The normal form of a slice pattern: 1 ... 255 characters of "*" and "-".
std::string slice_norm(std::string_view pattern);

// Load preset run_state.PICNUM (mapping values outside 1 ... 7 to 1) into picture_state,
// derive the frame for once_state.layout.PLEN and write the caption "Bild n".
void GETPARAMS();
