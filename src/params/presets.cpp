#include "params/presets.h"

// Columns: Re a, its direction, Im a, its direction, Re b, its direction,
// Im b, edge, ITERMAX, ITERMIN, FILLED, COLSTEP, slice pattern, Im b twice
// Re b, orbit from b. Pictures 1 and 3 hold the same values and differ in
// the rule only, as do 1 and 7 but for ITERMIN; 5 and 6 differ only in the
// slice pattern: 4's is 8 "*" and 15 "-", 6's is 5 "*" and 51 "-".
const std::array<PictureParams, 7> kPresets = {{
    {-1.25, 1, -1.25, 1, 1.25, -1, 0, 2.5, 11, 9, true, 1, "", false, false},
    {1.25, -1, 1.25, -1, 1.25, -1, 1.37, 2.5, 11, 7, true, 1, "", false, false},
    {-1.25, 1, -1.25, 1, 1.25, -1, 0, 2.5, 11, 9, true, 1, "", true, false},
    {-0.25, 1, -1.0, 1, 0.25, -1, 0, 1.5, 14, 5, true, 1, "********---------------", false, false},
    {0.7, 1, -0.17, 1, 0, 1, 0, 0.07, 50, 9, false, 5, "", false, false},
    {0.7, 1, -0.17, 1, 0, 1, 0, 0.07, 50, 9, false, 5,
     "*****---------------------------------------------------", false, false},
    {-1.25, 1, -1.25, 1, 1.25, -1, 0, 2.5, 11, 7, true, 1, "", false, true},
}};
