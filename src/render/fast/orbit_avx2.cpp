// The AVX2 build of the lane kernel. The build compiles this file alone with
// -mavx2 on x86-64; orbit_row calls it only after orbit_avx2_ok() has said yes.
// Elsewhere it is the portable kernel under another name, never called.
// Nothing else lives here: code built for AVX2 must not run before the
// check, so the check itself is in fast_orbit.cpp.
#include "render/fast/orbit.h"
#include "render/fast/orbit_lanes.h"

void orbit_row_avx2(const OrbitRowIn& in, OrbitRowOut& out) {
    orbit_lanes(in, out);
}

#if defined(__AVX2__)
extern const bool kOrbitAvx2Built = true;
#else
extern const bool kOrbitAvx2Built = false;
#endif
