// The picture of the picture cycle, from the seven built-in presets or a
// picture file, and the fixed-point frame and slice pattern derived from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/state.h"
#include "params/picture.h"

// The preset row of picture n (1 ... 7), as the table holds it (pattern not normalised).
PictureParams preset(int n);
// The pictures that the picture cycle goes through, picture n at n - 1: those
// of the picture file in once_state.pictures, or else the seven presets.
std::span<const PictureParams> picture_list();
// The fixed-point frame of parameters p for PLEN samples per edge; normalises
// the direction signs of p in place (0 becomes +1).
FixedFrame frame_of(PictureParams& p, std::int16_t PLEN);
// The normal form of a slice pattern: 1 ... 255 characters of "*" and "-".
std::string slice_norm(std::string_view pattern);

// The picture that GETPARAMS loaded last, on the screen of once_state.layout.
Picture current_picture();

// Load picture run_state.PICNUM of picture_list() (mapping a number outside the
// list to 1) into picture_state, with the frame and slice pattern of
// make_picture for once_state.layout, and write the caption "Bild n".
void GETPARAMS();
