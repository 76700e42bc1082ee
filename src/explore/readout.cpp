#include "explore/readout.h"

#include <string>

#include "common/fixed.h"
#include "params/getparams.h"
#include "volume/orbit.h"
#include "volume/sweep_slice.h"

std::optional<PointSample> sample_at(const PictureParams& v, const Layout& l, int x, int y) {
    PictureParams p = v;
    const FixedFrame f = frame_of(p, l.PLEN);
    const std::string SLICES = slice_norm(p.SLICES);
    const std::int32_t VX = x - l.VX0;
    const std::int32_t VY = y - l.VY0;
    for (std::int32_t PZ = l.PLEN - 1; PZ >= 0; --PZ) {
        // VCOORD backwards: VX = PX + PY and VY = (PX - PY) sar 1 - PZ, where
        // PX - PY has the parity of VX.
        const std::int32_t d = 2 * (VY + PZ) + (VX & 1);
        const std::int32_t PX = (VX + d) / 2;
        const std::int32_t PY = (VX - d) / 2;
        if (PX < 0 || PY < 0 || PX >= l.PLEN || PY >= l.PLEN) {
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
