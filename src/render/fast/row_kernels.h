// The fast kernels of a row of samples at 16, 32 and 64 bits
// (volume/row_samples.h): each hands back exactly what row_counts_portable
// does, for any parameters along the row and every orbit rule.
//
// - 32 bits (and 16 bits by row_counts_avx2): the orbits in 64-bit lanes
//   of AVX2 registers, four to a register, each product exact from one
//   signed 32 x 32 -> 64-bit multiplication (row_avx2.cpp); the portable
//   kernel elsewhere.
// - 64 bits: several orbits side by side in 128-bit integer arithmetic,
//   one 64 x 64 -> 128-bit multiplication a product (row_wide64.cpp), on
//   every processor.
// - At 16 bits every row goes to the 16-bit lane kernel of the sweep
//   (render/fast/orbit.h), which is faster there: any parameters along it,
//   and the rule "both" as its two critical orbits, one pass each.
#pragma once

#include "render/fast/orbit.h"
#include "volume/row_samples.h"

// The kernel for rows of width bits (16, 32 or 64) that this processor
// runs fastest.
RowKernel row_kernel(int bits);

// The kernel for rows of width bits that build names, as the drawings'
// kernel choice asks for it (render/fast/kernel_choice.h): at 16 bits the
// rows go to that build of the 16-bit lane kernel; at 32 and 64 bits
// Portable is the portable row, Fastest and Pairs the fastest build, and
// Avx2 and Wide the AVX2 build at 32 bits and the fastest at 64. Null
// when this processor cannot run it.
RowKernel row_kernel_of(int bits, OrbitKernel build);

// The row's tests with row_kernel(in.bits).
void row_counts(const RowSamples& in, RowCounts& out);

// The builds, for tests and benchmarks. row_counts_avx2 takes 16 and 32
// bits and may only be called when row_avx2_ok(); row_counts_wide64 takes
// 64 bits.
void row_counts_avx2(const RowSamples& in, RowCounts& out);
void row_counts_wide64(const RowSamples& in, RowCounts& out);
bool row_avx2_ok();
