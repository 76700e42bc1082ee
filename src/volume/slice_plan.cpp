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

// What every slice of picture pic is given, but for PZ and its parameters.
SliceIn picture_in(const Picture& pic) {
    SliceIn in;
    in.layout = pic.layout;
    in.bits = pic.params.precision;
    in.ITERMIN = pic.params.ITERMIN;
    in.ITERMAX = pic.params.ITERMAX;
    in.COLSTEP = pic.params.COLSTEP;
    in.FILLED = pic.params.FILLED;
    in.rule = pic.params.orbit;
    return in;
}

// A parameter of the cube over slice PZ, in the unsigned arithmetic that
// the width wraps.
SliceParam slice_param(const CubeParam& p, std::int16_t PZ) {
    return {static_cast<std::int64_t>(static_cast<std::uint64_t>(p.start) +
                                      static_cast<std::uint64_t>(PZ) *
                                          static_cast<std::uint64_t>(p.dz)),
            p.dx, p.dy};
}

}  // namespace

RowSamples slice_row(const SliceIn& in, std::int16_t PY) {
    const auto along = [&](const SliceParam& p) {
        return RowParam{static_cast<std::int64_t>(static_cast<std::uint64_t>(p.at) +
                                                  static_cast<std::uint64_t>(PY) *
                                                      static_cast<std::uint64_t>(p.dy)),
                        p.dx};
    };
    RowSamples r;
    r.bits = in.bits;
    r.n = in.layout.PLEN;
    r.AR = along(in.AR);
    r.AI = along(in.AI);
    r.BR = along(in.BR);
    r.BI = along(in.BI);
    r.rule = in.rule;
    r.ITERMAX = in.ITERMAX;
    return r;
}

std::vector<SlicePlan> slice_plan(const Picture& pic) {
    const SliceIn in0 = picture_in(pic);
    const std::int16_t PLEN = in0.layout.PLEN;
    const CubeParams cube = cube_params(pic);
    std::vector<SlicePlan> plan;
    bool PLANE1 = false;
    for (std::int16_t PZ = static_cast<std::int16_t>(PLEN - 1); PZ >= 0; --PZ) {
        SlicePlan e;
        e.drawn = slice_drawn(pic.params.SLICES, PZ, PLEN);
        e.PLANE1 = PLANE1;
        e.in = in0;
        e.in.PZ = PZ;
        e.in.AR = slice_param(cube.AR, PZ);
        e.in.AI = slice_param(cube.AI, PZ);
        e.in.BR = slice_param(cube.BR, PZ);
        e.in.BI = slice_param(cube.BI, PZ);
        PLANE1 = !e.drawn;
        plan.push_back(e);
    }
    return plan;
}
