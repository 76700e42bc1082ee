#include "render/fast/kernel_choice.h"

OrbitRowFn kernel_for(const KernelChoice& choice, const SliceIn& in) {
    // Every slice has 16-bit samples, and both orbit rules are the row
    // kernels' own input (OrbitRowIn::from_b).
    (void)in;
    return orbit_kernel(choice.build);
}
