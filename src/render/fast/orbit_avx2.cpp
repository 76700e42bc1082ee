// The AVX2 builds of the lane kernel, in 32-bit and in 16-bit lanes. The
// build compiles this file alone with -mavx2 on x86-64; the choice
// (orbit.cpp) calls them only after orbit_avx2_ok() has said yes. Elsewhere
// both are the portable kernel under other names, never called. Nothing
// else lives here: code built for AVX2 must not run before the check, so
// the check itself is in orbit.cpp.
#include "render/fast/orbit.h"
#include "render/fast/orbit_lanes.h"

#if defined(__AVX2__)
#include "render/fast/orbit_wide.h"
#endif

void orbit_row_avx2(const OrbitRowIn& in, OrbitRowOut& out) {
    orbit_lanes(in, out);
}

void orbit_row_wide(const OrbitRowIn& in, OrbitRowOut& out) {
#if defined(__AVX2__)
    orbit_wide(in, out);
#else
    orbit_lanes(in, out);
#endif
}

#if defined(__AVX2__)
extern const bool kOrbitAvx2Built = true;
#else
extern const bool kOrbitAvx2Built = false;
#endif
