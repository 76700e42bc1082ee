// What the render tool draws besides one picture: a flight through the
// frames of a picture file, saved as a GIF or as numbered PNG files, and
// the checks made before anything is drawn.
#pragma once

#include <optional>
#include <string>

#include "render/sweep.h"
#include "render_args.h"

// Can the outputs be written where they are to go: the PNG of --output,
// the GIF of --record, or the output of a flight (every frame's name with a
// pattern)? Else why not. Nothing is created.
bool output_writable(const RenderOpts& o, std::string& error);

// Draws picture o.picture_number as one pass of the picture cycle draws it (with
// --erase erased afterwards), the progress line counting its slices; with
// o.record it is recorded as it builds up, into the GIF o.record: one frame
// for the grid, one for every o.every drawn slices, and the finished
// picture held for two seconds. Inside headless_run, after PROGINIT. The
// counts and the seconds of the drawing go to stats and seconds; false with
// error set when the GIF could not be written.
bool picture_draw(const RenderOpts& o, SweepStats& stats, double& seconds, std::string& error);

// Why picture p cannot be drawn as the poster of o (o.samples, on an
// o.w x o.h screen): a step under one fixed-point unit, or a sample outside
// the range of its width; nothing when it can.
std::optional<std::string> poster_fault(const RenderOpts& o, const PictureParams& p);

// Draws picture o.picture_number as a poster of o.samples samples a side on the
// screen: the caption, the grid, the picture and the time line, the texts
// at a whole multiple of the 8 x 8 font (the cube's samples over 256,
// rounded down), the progress line counting the slices. Inside
// headless_run, after PROGINIT.
void poster_draw(const RenderOpts& o, SweepStats& stats, double& seconds);

// Draws frames o.only (or all o.frames) of the flight whose pictures, one a
// frame, are in once_state.pictures, and saves them to o.output; inside
// headless_run, after PROGINIT. False with error set when a file could not
// be written: the frames saved before it stay, whole.
bool flight_draw(const RenderOpts& o, std::string& error);
