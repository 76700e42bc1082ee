// The orbit tests of a whole row at once, in SIMD lanes.
//
// Within a row of a slice only Re(a) changes from sample to sample, and the
// tests of the samples that are not hidden are independent of each other;
// ORBITROW runs them side by side. Every count equals what ORBIT (orbit.h)
// gives for that sample, whatever the inputs.
#pragma once

#include <cstdint>

constexpr int ORBITROWMAX = 256;  // samples of one row at most (PMAX)

// One row of samples: sample k (0 <= k < N) has a = AR_k + i AI, where AR_k
// = XBEG + k XSTEP in 16-bit arithmetic (as the sweep steps it, wrapping),
// and b = BR + i BI.
struct ORBITROWINTYP {
    int N = 0;  // 0 ... ORBITROWMAX
    std::int16_t XBEG = 0, XSTEP = 0, AI = 0, BR = 0, BI = 0;
    bool FROMB = false;  // the orbit starts at b (picture 7), else at -a
    std::int16_t ITERMAX = 0;
    const std::uint8_t* SKIP = nullptr;  // N entries, 0 or 1: sample k is tested when SKIP[k] == 0
    // Which counts are handed back one by one; the others only add to the sums.
    std::int16_t KEEPMIN = 0, KEEPMAX = 0;
};

struct ORBITROWOUTTYP {
    int TESTED = 0;                             // samples tested
    std::uint64_t ITERSUM = 0;                  // the sum of their counts
    std::uint64_t KEPT[ORBITROWMAX / 64] = {};  // bit k % 64 of word k / 64: sample k is kept,
                                                // tested with a count in KEEPMIN ... KEEPMAX
    std::int16_t IT[ORBITROWMAX];               // the count of every kept sample (others undefined)
};

// The orbit tests of row IN, with the fastest code this processor runs.
void ORBITROW(const ORBITROWINTYP& IN, ORBITROWOUTTYP& OUT);

// The two builds of ORBITROW, for tests and benchmarks: the portable one, and
// the one for AVX2, which may only be called when ORBITAVX2OK() is true.
void ORBITROWPORTABLE(const ORBITROWINTYP& IN, ORBITROWOUTTYP& OUT);
void ORBITROWAVX2(const ORBITROWINTYP& IN, ORBITROWOUTTYP& OUT);
// Whether this build has the AVX2 code and this processor can run it.
bool ORBITAVX2OK();
// Whether fast_orbit_avx2.cpp was built for AVX2 (set there).
extern const bool ORBITAVX2BUILT;
