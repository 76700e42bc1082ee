// A flight through pictures: the pictures between them, frame by frame.
//
// Frame f of a flight of n frames through the pictures p[0] ... p[k - 1]
// lies at f * (k - 1) / (n - 1) along them: frame 0 is the first picture,
// frame n - 1 the last, and the frames go through the pictures at an even
// pace. Between picture i and picture i + 1 every number moves by equal
// steps in units of the wider of their two widths (the whole leg, its
// first frame too, is drawn at that width), each frame's value rounded
// half away from zero: Im b, the edge, the counts (iter_max, iter_min, colour_step)
// and, on each axis, the lower and the upper end of the cube, so that every
// frame's cube lies between the two pictures' cubes. The directions, the
// switches and the slice pattern are those of picture i until picture
// i + 1 is reached; an axis begins at the end its direction starts from.
// All the pictures of a flight have the same axes (the key axes), and the
// fixed parameter moves as Im b does when fixed.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/state.h"

// The picture of frame f (0 ... frames - 1) of a flight of frames frames
// through pictures (at least one; at least two frames when there are two
// pictures or more). Its numbers are whole units of its width, so that
// the picture reads back the same from a picture file.
PictureParams flight_picture(std::span<const PictureParams> pictures, int frames, int f);

// Why no flight of frames frames goes through pictures, or nothing: too few
// frames, pictures of different axes, or a frame whose cube leaves the
// range of its width.
std::optional<std::string> flight_fault(std::span<const PictureParams> pictures, int frames);
