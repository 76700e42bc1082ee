// Preset 1's frame at PLEN = 238, and its orbit tests a row at a time in
// the fast renderer's SIMD kernel: the work of the orbit benchmarks, and
// the load that the drawing benchmark puts on the other cores.
#pragma once

#include <cstdint>

#include "common/fixed.h"
#include "render/fast/orbit.h"

namespace preset1 {

constexpr int PLEN = 238;
constexpr std::int32_t XBEG = -5120, YBEG = -5120, ZBEG = 5120, TBEG = 0;
constexpr std::int32_t XSTEP = 43, YSTEP = 43, ZSTEP = -43;
constexpr std::int16_t ITERMAX = 11;

// The tests of the top SLICES slices, every sample tested (none hidden), by
// kernel (the fastest this processor runs, unless one is named): the sum
// of their counts.
inline std::uint64_t top_slices(int SLICES,
                                OrbitRowFn kernel = orbit_kernel(OrbitKernel::Fastest)) {
    static const std::uint8_t no_skip[kOrbitRowMax] = {};
    OrbitRowIn t;
    t.n = PLEN;
    t.XBEG = narrow16(XBEG);
    t.XSTEP = narrow16(XSTEP);
    t.BI = narrow16(TBEG);
    t.ITERMAX = ITERMAX;
    t.skip = no_skip;
    t.keep_min = 1;
    t.keep_max = ITERMAX - 1;
    OrbitRowOut o;
    std::uint64_t sum = 0;
    for (int pz = PLEN - 1; pz >= PLEN - SLICES; --pz) {
        t.BR = narrow16(ZBEG + pz * ZSTEP);
        for (int py = 0; py < PLEN; ++py) {
            t.AI = narrow16(YBEG + py * YSTEP);
            kernel(t, o);
            sum += o.iter_sum;
        }
    }
    return sum;
}

}  // namespace preset1
