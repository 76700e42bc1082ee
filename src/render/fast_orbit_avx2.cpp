// The AVX2 build of the lane kernel. The build compiles this file alone with
// -mavx2 on x86-64; ORBITROW calls it only after ORBITAVX2OK() has said yes.
// Elsewhere it is the portable kernel under another name, never called.
// Nothing else lives here: code built for AVX2 must not run before the
// check, so the check itself is in fast_orbit.cpp.
#include "render/fast_orbit.h"
#include "render/fast_orbit_lanes.h"

void ORBITROWAVX2(const ORBITROWINTYP& IN, ORBITROWOUTTYP& OUT) {
    ORBITLANES(IN, OUT);
}

#if defined(__AVX2__)
extern const bool ORBITAVX2BUILT = true;
#else
extern const bool ORBITAVX2BUILT = false;
#endif
