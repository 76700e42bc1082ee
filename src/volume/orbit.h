// The orbit test: for how many steps the orbit of f(u) = u^3 - 3a^2 u + b
// stays bounded, in 16-bit fixed point (see common/fixed.h).
//
// Every value is a 16-bit fixed-point value held in int32_t; products are
// exact in 32 bits and rescaled by an arithmetic shift right by LDNORM. A
// result that does not fit back into 16 bits is an escape: the orbit has left
// the representable range and the test ends with the count reached so far.
// No floating point, no division.
#pragma once

#include <cstdint>

#include "common/fixed.h"

// Observer of orbit_seq. start is called once the set-up has succeeded, with
// 3 Im(a^2), Re(a^2) and the start point; step after every completed
// iteration with the new point. The renderer uses NoObserver, which costs nothing.
struct NoObserver {
    void start(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    void step(std::int32_t, std::int32_t) {}
};

// ITERATIONS for a = AR + i AI, b = BR + i BI, reporting to obs on the way;
// the orbit starts at b when from_b (picture 7), otherwise at -a.
template <class Observation>
inline std::int16_t orbit_seq(std::int16_t AR, std::int16_t AI, std::int16_t BR, std::int16_t BI,
                              bool from_b, std::int16_t ITERMAX, Observation& obs) {
    const std::int32_t ar = AR, ai = AI, br = BR, bi = BI;

    // 3 Im(a^2) from the exact product 6 AR AI, which needs up to 34 bits.
    // A factor 6 AR held in 16 bits would wrap from |AR| = 5462 on and give
    // a 3 Im(a^2) that fits where the true one does not (every sample of the
    // presets keeps |AR| <= 5201, where the two agree).
    const std::int64_t arai6_wide = (std::int64_t{6} * ar * ai) >> LDNORM;
    if (arai6_wide < kFixMin || arai6_wide > kFixMax) {
        return 0;
    }
    const auto ARAI6 = static_cast<std::int32_t>(arai6_wide);
    const std::int32_t AR2_AI2 = sar(ar * ar - ai * ai, LDNORM);  // Re(a^2)
    if (!fits16(AR2_AI2)) {
        return 0;
    }

    // -AR is exact in 32 bits (an AR of -32768 never gets here: with it
    // either 3 Im(a^2) or Re(a^2) does not fit).
    std::int32_t UR = from_b ? br : -ar;
    std::int32_t UI = from_b ? bi : -ai;
    obs.start(ARAI6, AR2_AI2, UR, UI);

    std::int32_t ITERATIONS = 0;
    for (;;) {
        // The two squares serve the escape test and both factors. Each is at
        // most 2^30 before the shift; once the test has passed, |UR| and |UI|
        // are below 8192, so no product below reaches 2^28.
        const std::int32_t sr = sar(UR * UR, LDNORM);
        const std::int32_t si = sar(UI * UI, LDNORM);
        if (sr + si >= 4 * NORM) {
            break;  // |u| >= 2
        }
        const std::int32_t fr = sr - 3 * (si + AR2_AI2);
        if (!fits16(fr)) {
            break;
        }
        // The sum of the two products is shifted as a whole.
        const std::int32_t UT = br + sar(fr * UR + ARAI6 * UI, LDNORM);
        if (!fits16(UT)) {
            break;
        }
        const std::int32_t fi = si - 3 * (sr - AR2_AI2);
        if (!fits16(fi)) {
            break;
        }
        UI = bi - sar(fi * UI + ARAI6 * UR, LDNORM);  // from the old UI and UR
        if (!fits16(UI)) {
            break;
        }
        UR = UT;
        ++ITERATIONS;
        obs.step(UR, UI);
        // The limit test follows the iteration: the loop runs at least once,
        // and the point of the last permitted iteration is never tested.
        if (ITERATIONS >= ITERMAX) {
            break;
        }
    }
    // At most max(ITERMAX, 1), so it fits.
    return narrow16(ITERATIONS);
}

// ITERATIONS for a = AR + i AI, b = BR + i BI; the orbit starts at b when
// from_b (picture 7), otherwise at -a.
inline std::int16_t orbit(std::int16_t AR, std::int16_t AI, std::int16_t BR, std::int16_t BI,
                          bool from_b, std::int16_t ITERMAX) {
    NoObserver obs;
    return orbit_seq(AR, AI, BR, BI, from_b, ITERMAX, obs);
}
