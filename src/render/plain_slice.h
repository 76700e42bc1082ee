// One slice drawn sample by sample, with the plain orbit test, onto a
// canvas: the slice of the reference sweep, on the program's coverage map
// (render/sweep.h) and on a poster's (render/poster.h).
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "volume/orbit.h"
#include "volume/sweep_slice.h"

template <class Map>
SweepStats plain_slice(const SliceIn& in, const Canvas& to, SweepState& s, Map& AHIDE,
                       const Map& snap) {
    return sweep_slice(
        in, s, AHIDE, snap,
        [](std::int16_t AR, std::int16_t AI, std::int16_t BR, std::int16_t BI, bool from_b,
           std::int16_t ITERMAX) { return orbit(AR, AI, BR, BI, from_b, ITERMAX); },
        [&to](std::int16_t x, std::int16_t y, std::int16_t colour) {
            canvas_put(to, x, y, colour);
        });
}
