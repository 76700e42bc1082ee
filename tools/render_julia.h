// The render tool's --julia: the Julia panel of one sample of a picture,
// as explore mode shows it beside the picture, saved as a PNG of its own
// size (--size).
#pragma once

#include <optional>
#include <string>

#include "common/state.h"
#include "render/julia.h"
#include "render_args.h"

// Why the sample of o.julia cannot be had from picture p (number
// o.picture_number): indices beyond its cube at o.w x o.h; nothing when
// it can.
std::optional<std::string> julia_fault(const RenderOpts& o, const PictureParams& p);

// What the panel's drawing counted: its points and steps, and the counts
// of the two critical orbits.
struct JuliaRun {
    JuliaStats stats;
    std::int32_t minus_a = 0, plus_a = 0;
    double seconds = 0;
};

// Draws the panel of o.julia of picture p, o.w x o.h, and saves it to
// o.output (- for standard output); inside headless_run, after PROGINIT
// (the panel has the screen's colours). False with error set when it
// could not be written.
bool julia_save(const RenderOpts& o, const PictureParams& p, JuliaRun& run, std::string& error);
