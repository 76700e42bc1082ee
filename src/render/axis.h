// The axis grid and the axis erase.
//
// The grid frames the sampled cube with three of its faces, the floor z = 0
// and the walls x = 0 and y = 10 (grid coordinates 0 ... 10), each divided
// ten by ten, in colour COLAXIS, and labels each axis with its direction.
// The erase leaves on the screen only the points that the coverage map marks.
#pragma once

#include <cstdint>

#include "common/ahide.h"
#include "common/state.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "volume/hide.h"

// The sample index of grid coordinate a (0 ... 10) for PLEN samples per edge:
// 0 gives -1 and 10 gives PLEN, one index to spare on either side of the cube.
std::int16_t AXISPOS(std::int16_t a, std::int16_t PLEN);

// Draw one grid line in COLAXIS from grid point (x1, y1, z1) to (x2, y2, z2)
// onto to for the screen layout l; the result is the view position of the
// end point.
ViewPos axis_line(const Canvas& to, const Layout& l, std::int16_t x1, std::int16_t y1,
                  std::int16_t z1, std::int16_t x2, std::int16_t y2, std::int16_t z2);
// axis_line on the screen, with COLAXIS as the drawing colour.
ViewPos AXISLINE(const Layout& l, std::int16_t x1, std::int16_t y1, std::int16_t z1,
                 std::int16_t x2, std::int16_t y2, std::int16_t z2);

// Draw the axis grid of picture pic with its labels onto to, the labels at
// scale times the 8 x 8 font (a poster's) and as far off the grid.
void axis_draw(const Picture& pic, const Canvas& to, std::int32_t scale = 1);

// Whether view position (VX, VY) keeps its pixel in the erase: it lies inside
// the strict bounds 0 < VX < 512, -384 < VY < 128 and AHIDE marks it.
bool axis_keep(const AHIDETYP& AHIDE, std::int32_t VX, std::int32_t VY);

// Set every pixel of to that shows no point plotted on layout l, as AHIDE
// marks them, to colour 0.
void axis_erase(const Layout& l, const AHIDETYP& AHIDE, const Canvas& to);
