// Which orbit kernel a drawing runs: a value of the drawing context
// (render/context.h), which the drawings ask for the kernel of each slice's
// rows (kernel_for). The slice says what its rows need (their width; the
// parameters along them and the orbit rule are the row kernels' own
// input); the choice says which build runs them (row_kernel_of,
// render/fast/row_kernels.h).
#pragma once

#include "render/fast/orbit.h"
#include "volume/row_samples.h"
#include "volume/sweep_slice.h"

struct KernelChoice {
    OrbitKernel build = OrbitKernel::Fastest;  // named by tests and benchmarks

    bool operator==(const KernelChoice&) const = default;
};

// The row kernel that choice runs for the rows of slice in; null when this
// processor cannot run the build it names.
RowKernel kernel_for(const KernelChoice& choice, const SliceIn& in);
