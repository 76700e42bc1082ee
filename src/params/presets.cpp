#include "params/presets.h"

#include <cstdint>

namespace {

// A real of the table as units of a 16-bit picture: [v x 4096], rounded
// to the nearest, halves away from zero.
constexpr Units r(double v) {
    const double u = v * 4096.0;
    return {u < 0 ? -static_cast<std::int64_t>(-u + 0.5) : static_cast<std::int64_t>(u + 0.5)};
}

using enum OrbitRule;

}  // namespace

// Columns: Re a, its direction, Im a, its direction, Re b, its direction,
// Im b, edge, ITERMAX, ITERMIN, FILLED, COLSTEP, slice pattern, Im b twice
// Re b, where the orbit starts. Pictures 1 and 3 hold the same values and
// differ in the rule only, as do 1 and 7 but for ITERMIN; 5 and 6 differ
// only in the slice pattern: 4's is 8 "*" and 15 "-", 6's is 5 "*" and 51 "-".
const std::array<PictureParams, 7> kPresets = {{
    {r(-1.25), 1, r(-1.25), 1, r(1.25), -1, r(0), r(2.5), 11, 9, true, 1, "", false, MinusA},
    {r(1.25), -1, r(1.25), -1, r(1.25), -1, r(1.37), r(2.5), 11, 7, true, 1, "", false, MinusA},
    {r(-1.25), 1, r(-1.25), 1, r(1.25), -1, r(0), r(2.5), 11, 9, true, 1, "", true, MinusA},
    {r(-0.25), 1, r(-1.0), 1, r(0.25), -1, r(0), r(1.5), 14, 5, true, 1, "********---------------",
     false, MinusA},
    {r(0.7), 1, r(-0.17), 1, r(0), 1, r(0), r(0.07), 50, 9, false, 5, "", false, MinusA},
    {r(0.7), 1, r(-0.17), 1, r(0), 1, r(0), r(0.07), 50, 9, false, 5,
     "*****---------------------------------------------------", false, MinusA},
    {r(-1.25), 1, r(-1.25), 1, r(1.25), -1, r(0), r(2.5), 11, 7, true, 1, "", false, FromB},
}};
