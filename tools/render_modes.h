// What the render tool draws besides one picture: a flight through the
// frames of a picture file, saved as a GIF or as numbered PNG files, and
// the checks made before anything is drawn.
#pragma once

#include <string>

#include "render_args.h"

// Can the GIF of --record, or the output of a flight (every frame's name
// with a pattern), be written where it is to go? Else why not. Nothing is
// created.
bool output_writable(const RenderOpts& o, std::string& error);

// Draws frames o.only (or all o.frames) of the flight whose pictures, one a
// frame, are in once_state.pictures, and saves them to o.output; inside
// headless_run, after PROGINIT. False with error set when a file could not
// be written: the frames saved before it stay, whole.
bool flight_draw(const RenderOpts& o, std::string& error);
