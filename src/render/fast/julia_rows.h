// The rows of a Julia panel (volume/julia.h) in the row kernels' lanes:
// a row is one sample's a and b with u stepping along its real part, the
// orbit of each point starting at that point. The lanes take any start
// point (render/fast/row_prep.h), so the rows go to them as the rows of a
// picture do; each count is exactly julia_row_portable's.
#pragma once

#include <cstdint>

#include "volume/julia.h"

// How a panel's rows are tested.
enum class JuliaKernel : std::uint8_t {
    Fastest,   // the lanes this processor runs fastest for the width
    Portable,  // julia_count point by point
};

// The counts of the n points UR[x] + i UI of a row (julia_re of its
// columns, julia_im of the row), into count.
void julia_row_counts(const JuliaRule& rule, const JuliaSample& s, const std::int64_t* UR, int n,
                      std::int64_t UI, std::int32_t* count,
                      JuliaKernel kernel = JuliaKernel::Fastest);
