// One picture of the picture cycle: the screen cleared, the parameters of
// picture run_state.PICNUM loaded with its caption, the axis grid, and the
// drawing.
#pragma once

#include <functional>

#include "render/sweep.h"

// Clears the screen, runs GETPARAMS and AXISDRAW, then draw: the program
// draws with PICTURE; a caller may time the drawing alone or draw with
// another slice (picture_by) in its place.
void picture_pass(const std::function<void()>& draw = PICTURE);
