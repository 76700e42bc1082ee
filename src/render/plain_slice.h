// One slice drawn sample by sample, with the plain orbit test at the
// slice's width (orbit_at), onto a canvas: the slice of the reference
// sweep, on the program's coverage map (render/sweep.h) and on a poster's
// (render/poster.h).
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "volume/orbit_at.h"
#include "volume/sweep_slice.h"

template <class Map>
SweepStats plain_slice(const SliceIn& in, const Canvas& to, SweepState& s, Map& AHIDE,
                       const Map& snap) {
    return sweep_slice(
        in, s, AHIDE, snap,
        [&in](std::int64_t AR, std::int64_t AI, std::int64_t BR, std::int64_t BI) {
            return orbit_at_width(in.bits, AR, AI, BR, BI, in.rule, in.ITERMAX);
        },
        [&to](std::int16_t x, std::int16_t y, std::int16_t colour) {
            canvas_put(to, x, y, colour);
        });
}
