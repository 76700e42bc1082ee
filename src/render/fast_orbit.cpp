// ORBITROW: the portable build of the lane kernel, and the choice between
// it and the AVX2 build, made once from what the processor offers.
#include "render/fast_orbit.h"

#include "render/fast_orbit_lanes.h"

void ORBITROWPORTABLE(const ORBITROWINTYP& IN, ORBITROWOUTTYP& OUT) {
    ORBITLANES(IN, OUT);
}

bool ORBITAVX2OK() {
#if defined(__x86_64__) || defined(__i386__)
    return ORBITAVX2BUILT && __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

void ORBITROW(const ORBITROWINTYP& IN, ORBITROWOUTTYP& OUT) {
    static const bool AVX2 = ORBITAVX2OK();
    if (AVX2) {
        ORBITROWAVX2(IN, OUT);
    } else {
        ORBITROWPORTABLE(IN, OUT);
    }
}
