#include "explore/readout.h"

#include <string>

#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "common/units.h"
#include "common/width.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "volume/orbit_at.h"
#include "volume/sweep_slice.h"

namespace {

// The sample of slice PZ at view position (VX, VY), whether or not it lies
// in the cube: VCOORD backwards, VX = PX + PY and VY = (PX - PY) sar 1 - PZ,
// where PX - PY has the parity of VX.
SampleShift slice_sample(std::int32_t VX, std::int32_t VY, std::int32_t PZ) {
    const std::int32_t d = 2 * (VY + PZ) + (VX & 1);
    return {(VX + d) / 2, (VX - d) / 2, PZ};
}

bool in_cube(const SampleShift& s, const Layout& l) {
    return s.PX >= 0 && s.PY >= 0 && s.PX < l.PLEN && s.PY < l.PLEN;
}

}  // namespace

std::optional<CubeFace> face_at(const Layout& l, int x, int y) {
    for (std::int32_t PZ = l.PLEN - 1; PZ >= 0; --PZ) {
        const SampleShift s = slice_sample(x - l.VX0, y - l.VY0, PZ);
        if (in_cube(s, l)) {
            // Down the slices the line of sight goes towards smaller x and
            // larger y: it came in at the top, or through the last x or the
            // first y.
            return PZ == l.PLEN - 1     ? CubeFace::Top
                   : s.PX == l.PLEN - 1 ? CubeFace::Right
                                        : CubeFace::Left;
        }
    }
    return std::nullopt;
}

std::optional<PointSample> recount(const PointSample& s, const PictureParams& v) {
    PointSample t = s;
    t.bits = v.precision;
    for (std::int64_t* u : {&t.AR, &t.AI, &t.BR, &t.BI}) {
        if (t.bits >= s.bits) {
            *u = widen_units(*u, s.bits, t.bits);
        } else {
            // Exact only where the bits the narrower width lacks are 0.
            const int drop = s.bits - t.bits;
            if ((static_cast<std::uint64_t>(*u) & ((std::uint64_t{1} << drop) - 1)) != 0) {
                return std::nullopt;
            }
            *u >>= drop;
        }
    }
    t.count = orbit_at_width(t.bits, t.AR, t.AI, t.BR, t.BI, v.orbit, v.ITERMAX);
    return t;
}

JuliaSample julia_sample_of(const PointSample& s) {
    return {s.AR, s.AI, s.BR, s.BI};
}

std::optional<PointSample> sample_at(const PictureParams& v, const Layout& l, int x, int y) {
    const Picture pic = make_picture(v, l);
    const CubeParams c = cube_params(pic);
    const PictureParams& p = pic.params;
    const std::int32_t VX = x - l.VX0;
    const std::int32_t VY = y - l.VY0;
    // A parameter of sample at, in the width's arithmetic as the sweep
    // steps it.
    const auto value = [&](const CubeParam& q, const SampleShift& at) {
        return wrap_width(static_cast<std::uint64_t>(q.start) +
                              static_cast<std::uint64_t>(at.PX) * static_cast<std::uint64_t>(q.dx) +
                              static_cast<std::uint64_t>(at.PY) * static_cast<std::uint64_t>(q.dy) +
                              static_cast<std::uint64_t>(at.PZ) * static_cast<std::uint64_t>(q.dz),
                          p.precision);
    };
    for (std::int32_t PZ = l.PLEN - 1; PZ >= 0; --PZ) {
        const SampleShift at = slice_sample(VX, VY, PZ);
        if (!in_cube(at, l)) {
            continue;
        }
        if (p.SLICES[static_cast<std::size_t>(PZ) % p.SLICES.size()] == '-') {
            continue;
        }
        PointSample s;
        s.at = {narrow16(at.PX), narrow16(at.PY), narrow16(PZ)};
        s.AR = value(c.AR, at);
        s.AI = value(c.AI, at);
        s.BR = value(c.BR, at);
        s.BI = value(c.BI, at);
        s.bits = p.precision;
        s.count = orbit_at_width(p.precision, s.AR, s.AI, s.BR, s.BI, p.orbit, p.ITERMAX);
        if (col_class(s.count, p.ITERMIN, p.ITERMAX, p.FILLED, p.COLSTEP) != 0) {
            return s;
        }
    }
    return std::nullopt;
}
