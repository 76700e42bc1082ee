// A cube of samples at a width, as rows for the row kernels: the seven
// pictures scaled exactly to a width, and deep views below the 16-bit
// floor; any parameter on any axis.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "common/state.h"
#include "common/units.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "volume/row_samples.h"

// Parameter p of a sample at (PX, PY, PZ) is start[p] + step[p] times the
// index of the axis it lies on (axis[0] on x along the row, axis[1] on y,
// axis[2] on z); the fourth is start[p]. With twice, Im b is 2 Re b.
struct WidthCube {
    int bits = 16;
    int PLEN = 0;
    std::array<std::int64_t, 4> start{}, step{};  // Re a, Im a, Re b, Im b
    std::array<int, 3> axis{0, 1, 2};
    bool twice = false;
    OrbitRule rule = OrbitRule::MinusA;
    std::int32_t ITERMAX = 0, ITERMIN = 0;
    bool FILLED = false;
};

// Row PY of slice PZ of c, with the band of plotted counts as the sweep
// asks for it.
inline RowSamples cube_row(const WidthCube& c, int PY, int PZ, const std::uint8_t* skip) {
    std::array<RowParam, 4> p;
    for (int k = 0; k < 4; ++k) {
        const int at = k == c.axis[1] ? PY : k == c.axis[2] ? PZ : 0;
        p[k].start = static_cast<std::int64_t>(static_cast<std::uint64_t>(c.start[k]) +
                                               static_cast<std::uint64_t>(at) *
                                                   static_cast<std::uint64_t>(c.step[k]));
        p[k].step = k == c.axis[0] ? c.step[k] : 0;
    }
    if (c.twice) {
        p[3].start = static_cast<std::int64_t>(2 * static_cast<std::uint64_t>(p[2].start));
        p[3].step = static_cast<std::int64_t>(2 * static_cast<std::uint64_t>(p[2].step));
    }
    RowSamples in;
    in.bits = c.bits;
    in.n = c.PLEN;
    in.AR = p[0];
    in.AI = p[1];
    in.BR = p[2];
    in.BI = p[3];
    in.rule = c.rule;
    in.ITERMAX = c.ITERMAX;
    in.skip = skip;
    // Plotted: from ITERMIN to ITERMAX - 1, and from ITERMAX up when FILLED.
    in.keep_min = c.ITERMIN;
    in.keep_max = c.FILLED ? INT32_MAX : c.ITERMAX - 1;
    return in;
}

// Picture n (1 ... 7) at PLEN samples an edge, its 16-bit frame scaled
// exactly to width bits: the same samples, each value times 2^(bits - 16).
inline WidthCube scaled_picture(int n, int bits, std::int16_t PLEN) {
    Layout l;
    l.PLEN = PLEN;
    const Picture pic = make_picture(preset(n), l);
    const FixedFrame& f = pic.frame;
    const auto wide = [&](std::int16_t v) { return widen_units(v, 16, bits); };
    WidthCube c;
    c.bits = bits;
    c.PLEN = PLEN;
    c.start = {wide(f.XBEG), wide(f.YBEG), wide(f.ZBEG), wide(f.TBEG)};
    c.step = {wide(f.XSTEP), wide(f.YSTEP), wide(f.ZSTEP), 0};
    c.twice = pic.params.im_b_twice_re_b;
    c.rule = pic.params.orbit;
    c.ITERMAX = pic.params.ITERMAX;
    c.ITERMIN = pic.params.ITERMIN;
    c.FILLED = pic.params.FILLED;
    return c;
}

// Deep views on the edge of the set of bounded orbits in picture 5's
// corner of the space, near a = 0.70075 - 0.11947i, b = 0.02908: a cube of
// edge 2^-20 at 32 bits (about 2^-20 / PLEN a step, far below 1/4096) and
// of 2^-40 at 64 bits, with limits at which most orbits run long.
inline WidthCube deep_view(int bits, int PLEN) {
    WidthCube c;
    c.bits = bits;
    c.PLEN = PLEN;
    if (bits == 32) {
        c.start = {188111651, -32047104, 7798784, 0};
        c.ITERMAX = 1000;
        c.ITERMIN = 300;
        const std::int64_t s = std::max<std::int64_t>((std::int64_t{1} << 8) / PLEN, 1);
        c.step = {s, s, -s, 0};
    } else {
        c.start = {807910883184303337, -137641263611510784, 33495522228568064, 0};
        c.ITERMAX = 2000;
        c.ITERMIN = 1900;
        const std::int64_t s = (std::int64_t{1} << 20) / PLEN;
        c.step = {s, -s, s, 0};
    }
    // The view's corner, half an edge from the middle.
    for (int k = 0; k < 3; ++k) {
        c.start[k] -= c.step[k] * PLEN / 2;
    }
    c.FILLED = true;
    return c;
}
