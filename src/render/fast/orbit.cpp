// The portable builds of the lane kernel, and which builds this processor
// runs.
#include "render/fast/orbit.h"

#include "render/fast/orbit_lanes.h"
#include "render/fast/orbit_pairs.h"

void orbit_row_portable(const OrbitRowIn& in, OrbitRowOut& out) {
    orbit_lanes(in, out);
}

void orbit_row_pairs(const OrbitRowIn& in, OrbitRowOut& out) {
    orbit_pairs(in, out);
}

bool orbit_avx2_ok() {
#if defined(__x86_64__) || defined(__i386__)
    return kOrbitAvx2Built && __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

OrbitRowFn orbit_kernel(OrbitKernel kernel) {
    switch (kernel) {
        case OrbitKernel::Fastest:
#if defined(__wasm_simd128__)
            // The page: WebAssembly's SIMD has 128-bit vectors and the
            // multiply-add of 16-bit pairs.
            return orbit_row_pairs;
#else
            return orbit_avx2_ok() ? orbit_row_avx2_auto : orbit_row_portable;
#endif
        case OrbitKernel::Portable:
            return orbit_row_portable;
        case OrbitKernel::Avx2:
            return orbit_avx2_ok() ? orbit_row_avx2 : nullptr;
        case OrbitKernel::Wide:
            return orbit_avx2_ok() ? orbit_row_wide : nullptr;
        case OrbitKernel::Pairs:
            return orbit_row_pairs;
    }
    return nullptr;
}
