// What the row kernels (render/fast/row_kernels.h) hand their lanes: the
// orbits of a row's tested samples that pass the set-up, each with its
// start point, 3 Im(a^2), Re(a^2) and b, and where each count goes.
//
// Plain data and plain function declarations only: row_avx2.cpp, built for
// AVX2, includes it, and nothing it includes may be compiled into code
// that other units share.
#pragma once

#include <cstdint>

constexpr int kRowPrepMax = 256;  // kRowSamplesMax

struct RowPrep {
    int n = 0;  // orbits
    std::int64_t UR[kRowPrepMax], UI[kRowPrepMax];
    std::int64_t ARAI6[kRowPrepMax], AR2_AI2[kRowPrepMax];
    std::int64_t BR[kRowPrepMax], BI[kRowPrepMax];
    std::int32_t idx[kRowPrepMax];  // the sample of the row
};

// The counts of the orbits of prep at width bits (16 or 32) for the limit
// ITERMAX (at least 1), in count[prep.idx[k]]: AVX2 lanes, only to be
// called when the processor has AVX2.
void row_lanes_avx2(const RowPrep& prep, int bits, std::int32_t ITERMAX, std::int32_t* count);
// Whether row_lanes_avx2 was built for AVX2 (set in row_avx2.cpp).
extern const bool kRowAvx2Built;

// The counts of the orbits of prep at 64 bits, in count[prep.idx[k]]:
// several orbits side by side in 128-bit arithmetic (row_wide64.cpp).
void row_lanes_wide64(const RowPrep& prep, std::int32_t ITERMAX, std::int32_t* count);
