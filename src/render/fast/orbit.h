// The orbit tests of a whole row at once, in SIMD lanes.
//
// Along a row of a slice the parameters change by fixed steps from sample
// to sample (Re a alone in a cube seen along its first axes, any of the four
// in a turned one), and the tests of the samples that are not hidden are
// independent of each other; the row kernel runs them side by side. Every
// count equals what orbit_at<16> (volume/orbit_at.h) gives for that sample,
// whatever the inputs.
#pragma once

#include <cstdint>

constexpr int kOrbitRowMax = 256;  // samples of one row at most (PMAX)

// Where the orbit of every sample of a row starts.
enum class OrbitStart : std::uint8_t {
    MinusA,  // u = -a
    FromB,   // u = b (picture 7)
    PlusA,   // u = +a
};

// One row of samples: sample k (0 <= k < N) has a = AR_k + i AI_k and b =
// BR_k + i BI_k, where AR_k = XBEG + k XSTEP, AI_k = AI + k ai_step, BR_k =
// BR + k br_step and BI_k = BI + k bi_step in 16-bit arithmetic (as the
// sweep steps them, wrapping).
struct OrbitRowIn {
    int n = 0;  // 0 ... kOrbitRowMax
    std::int16_t XBEG = 0, XSTEP = 0, AI = 0, BR = 0, BI = 0;
    // The steps of Im a, Re b and Im b along the row: all 0 but in a
    // turned cube.
    std::int16_t ai_step = 0, br_step = 0, bi_step = 0;
    OrbitStart start = OrbitStart::MinusA;
    std::int16_t ITERMAX = 0;
    const std::uint8_t* skip = nullptr;  // N entries, 0 or 1: sample k is tested when skip[k] == 0
    // Which counts are handed back one by one; the others only add to the sums.
    std::int16_t keep_min = 0, keep_max = 0;
};

struct OrbitRowOut {
    int tested = 0;                              // samples tested
    std::uint64_t iter_sum = 0;                  // the sum of their counts
    std::uint64_t kept[kOrbitRowMax / 64] = {};  // bit k % 64 of word k / 64: sample k is kept,
                                                 // tested with a count in keep_min ... keep_max
    std::int16_t it[kOrbitRowMax];  // the count of every kept sample (others undefined)
};

// A build of the row kernel (also named in volume/sweep_slice.h).
using OrbitRowFn = void (*)(const OrbitRowIn&, OrbitRowOut&);

// The builds of the row kernel: the fastest this processor runs, or one
// named, for the tests and benchmarks.
enum class OrbitKernel { Fastest, Portable, Avx2, Wide, Pairs };

// The builds: the portable one, the one in 16-bit lanes of 128-bit vectors
// (orbit_pairs.h, the page's), and the two for AVX2, in 32-bit and in
// 16-bit lanes (orbit_wide.h), which may only be called when
// orbit_avx2_ok() is true.
void orbit_row_portable(const OrbitRowIn& in, OrbitRowOut& out);
void orbit_row_pairs(const OrbitRowIn& in, OrbitRowOut& out);
void orbit_row_avx2(const OrbitRowIn& in, OrbitRowOut& out);
void orbit_row_wide(const OrbitRowIn& in, OrbitRowOut& out);
// The one of the two AVX2 builds that is faster for the row's limit.
void orbit_row_avx2_auto(const OrbitRowIn& in, OrbitRowOut& out);
// The build that kernel names (Fastest: in the page the one in 16-bit lanes
// of 128-bit vectors, elsewhere the AVX2 one for the row's limit where the
// processor has AVX2, else the portable one); null when this processor
// cannot run it.
OrbitRowFn orbit_kernel(OrbitKernel kernel);
// Whether this build has the AVX2 code and this processor can run it.
bool orbit_avx2_ok();
// Whether orbit_avx2.cpp was built for AVX2 (set there).
extern const bool kOrbitAvx2Built;
