// The AVX2 builds of the lane kernel, in 32-bit and in 16-bit lanes, and
// the choice between them by the iteration limit. The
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

void orbit_row_avx2_auto(const OrbitRowIn& in, OrbitRowOut& out) {
#if defined(__AVX2__)
    // The 16-bit lanes pay where orbits can run long; with the limits of the
    // presets (11 to 50), where most end within a few steps, the 32-bit
    // lanes draw faster (docs/speed.md).
    constexpr std::int16_t kWideFromLimit = 64;
    if (in.ITERMAX >= kWideFromLimit) {
        orbit_wide(in, out);
        return;
    }
#endif
    orbit_lanes(in, out);
}

#if defined(__AVX2__)
extern const bool kOrbitAvx2Built = true;
#else
extern const bool kOrbitAvx2Built = false;
#endif
