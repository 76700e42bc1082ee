#include <cstddef>
#include <string>
#include <vector>

#include "common/consts.h"
#include "common/fixed.h"
#include "volume/drawing.h"

namespace {

// Does the pattern draw slice PZ of PLEN? Character (PZ mod L) + 1 governs
// it, so the first character belongs to the bottom slice. A poster's cube
// of more than PMAX slices reads the pattern as the cube of PMAX does,
// slice PZ as slice PZ * PMAX / PLEN of it, so that it shows the same
// plates as the screen, each thicker, rather than more and thinner ones.
bool slice_drawn(const std::string& SLICES, std::int16_t PZ, std::int16_t PLEN) {
    const std::int32_t at = PLEN > PMAX ? std::int32_t{PZ} * PMAX / PLEN : std::int32_t{PZ};
    return SLICES[static_cast<std::size_t>(at) % SLICES.size()] != '-';
}

// What every slice of picture pic is given, but for PZ and b.
SliceIn picture_in(const Picture& pic) {
    SliceIn in;
    in.layout = pic.layout;
    in.frame = pic.frame;
    in.ITERMIN = pic.params.ITERMIN;
    in.ITERMAX = pic.params.ITERMAX;
    in.COLSTEP = pic.params.COLSTEP;
    in.FILLED = pic.params.FILLED;
    in.orbit_from_b = pic.params.orbit_from_b;
    return in;
}

}  // namespace

std::vector<SlicePlan> slice_plan(const Picture& pic) {
    const SliceIn in0 = picture_in(pic);
    const std::int16_t PLEN = in0.layout.PLEN;
    const std::int16_t ZSTEP = in0.frame.ZSTEP;
    std::vector<SlicePlan> plan;
    bool PLANE1 = false;
    std::int16_t BI = in0.frame.TBEG;
    std::int16_t BR = add16((PLEN - 1) * ZSTEP, in0.frame.ZBEG);
    for (std::int16_t PZ = static_cast<std::int16_t>(PLEN - 1); PZ >= 0; --PZ) {
        SlicePlan e;
        e.drawn = slice_drawn(pic.params.SLICES, PZ, PLEN);
        if (e.drawn && pic.params.im_b_twice_re_b) {
            BI = add16(BR, BR);  // Im b = 2 Re b, slice by slice (picture 3)
        }
        e.PLANE1 = PLANE1;
        e.in = in0;
        e.in.PZ = PZ;
        e.in.BR = BR;
        e.in.BI = BI;
        PLANE1 = !e.drawn;
        plan.push_back(e);
        BR = sub16(BR, ZSTEP);
    }
    return plan;
}
