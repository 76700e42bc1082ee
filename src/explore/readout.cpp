#include "explore/readout.h"

#include <string>

#include "common/fixed.h"
#include "params/getparams.h"
#include "volume/orbit.h"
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

PointSample recount(const PointSample& s, const PictureParams& v) {
    PointSample t = s;
    t.count = orbit(s.AR, s.AI, s.BR, s.BI, v.orbit_from_b, v.ITERMAX);
    return t;
}

JuliaSample julia_sample_of(const PointSample& s) {
    return {s.AR, s.AI, s.BR, s.BI};
}

std::optional<PointSample> sample_at(const PictureParams& v, const Layout& l, int x, int y) {
    PictureParams p = v;
    const FixedFrame f = frame_of(p, l.PLEN);
    const std::string SLICES = slice_norm(p.SLICES);
    const std::int32_t VX = x - l.VX0;
    const std::int32_t VY = y - l.VY0;
    for (std::int32_t PZ = l.PLEN - 1; PZ >= 0; --PZ) {
        const SampleShift at = slice_sample(VX, VY, PZ);
        const std::int32_t PX = at.PX;
        const std::int32_t PY = at.PY;
        if (!in_cube(at, l)) {
            continue;
        }
        if (SLICES[static_cast<std::size_t>(PZ) % SLICES.size()] == '-') {
            continue;
        }
        PointSample s;
        s.at = {narrow16(PX), narrow16(PY), narrow16(PZ)};
        s.AR = narrow16(f.XBEG + PX * f.XSTEP);
        s.AI = narrow16(f.YBEG + PY * f.YSTEP);
        s.BR = narrow16(f.ZBEG + PZ * f.ZSTEP);
        s.BI = p.im_b_twice_re_b ? narrow16(2 * s.BR) : f.TBEG;
        s.count = orbit(s.AR, s.AI, s.BR, s.BI, p.orbit_from_b, p.ITERMAX);
        if (col_class(s.count, p.ITERMIN, p.ITERMAX, p.FILLED, p.COLSTEP) != 0) {
            return s;
        }
    }
    return std::nullopt;
}
