// Which orbit kernel a drawing runs: a value of the drawing context
// (render/context.h), which the drawings ask for the kernel of each slice's
// rows (kernel_for). The slice says what its rows need (today 16-bit
// samples, and the orbit from -a or from b, which the row kernels take as
// an input); the choice says which build runs them. A kernel for another
// width or orbit rule is one more case of kernel_for, and the callers of
// the drawings stay as they are.
#pragma once

#include "render/fast/orbit.h"
#include "volume/sweep_slice.h"

struct KernelChoice {
    OrbitKernel build = OrbitKernel::Fastest;  // named by tests and benchmarks

    bool operator==(const KernelChoice&) const = default;
};

// The row kernel that choice runs for the rows of slice in; null when this
// processor cannot run the build it names.
OrbitRowFn kernel_for(const KernelChoice& choice, const SliceIn& in);
