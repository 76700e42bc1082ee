// The seven built-in pictures.
#pragma once

#include <array>

#include "common/state.h"

// The preset table, picture n in row n - 1, as the pictures are drawn
// (patterns not normalised yet).
extern const std::array<PictureParams, 7> kPresets;
