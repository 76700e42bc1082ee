// orbit_row: the portable build of the lane kernel, and the choice between
// it and the AVX2 build, made once from what the processor offers.
#include "render/fast/orbit.h"

#include "render/fast/orbit_lanes.h"

void orbit_row_portable(const OrbitRowIn& in, OrbitRowOut& out) {
    orbit_lanes(in, out);
}

bool orbit_avx2_ok() {
#if defined(__x86_64__) || defined(__i386__)
    return kOrbitAvx2Built && __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

void orbit_row(const OrbitRowIn& in, OrbitRowOut& out) {
    static const bool avx2 = orbit_avx2_ok();
    if (avx2) {
        orbit_row_avx2(in, out);
    } else {
        orbit_row_portable(in, out);
    }
}
