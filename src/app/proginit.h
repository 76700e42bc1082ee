// Graphics start-up and shut-down.
#pragma once

#include <cstdint>

#include "common/state.h"
#include "params/picture.h"

// A colour component v made brighter for brightness band (0 ... 2).
std::int16_t RGBLEVEL(std::int16_t v, std::int16_t band);

// Enter graphics, compute the layout, load the palette, take the snapshot
// block, flush the keyboard; ends the program itself when graphics fail.
void PROGINIT();
// Leave graphics and return the snapshot block.
void PROGEXIT();
