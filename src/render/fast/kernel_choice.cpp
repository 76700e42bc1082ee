#include "render/fast/kernel_choice.h"

#include "render/fast/row_kernels.h"

RowKernel kernel_for(const KernelChoice& choice, const SliceIn& in) {
    return row_kernel_of(in.bits, choice.build);
}
