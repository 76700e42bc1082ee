// The orbit test at a width of B = 16, 32 or 64 bits (common/width.h):
// the same recipe as orbit (volume/orbit.h), with B-bit values and B - 4
// fraction bits. At 16 bits it gives exactly orbit's counts.
//
// Every value that must fit, fits B bits, or the test ends as an escape
// with the count reached. Products, their sums, the squares and sr + si
// are exact: at 16 and 32 bits in 64 bits, at 64 bits in 128 bits, which
// hold all of them once the set-up has passed (the squares of the escape
// test reach 2^66, a sum of two products stays below 2^125). Every
// rescaling is an arithmetic shift right by LDNORM, rounding toward minus
// infinity. Counts go up to 1 000 000 (32767 at 16 bits, as today).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <type_traits>

#include "common/orbit_rule.h"
#include "common/width.h"

// Observer of orbit_seq_at, as NoObserver for orbit_seq: start once the
// set-up has succeeded, with 3 Im(a^2), Re(a^2) and the start point; step
// after every completed iteration with the new point.
struct NoWidthObserver {
    void start(std::int64_t, std::int64_t, std::int64_t, std::int64_t) {}
    void step(std::int64_t, std::int64_t) {}
};

// The set-up of a sample at width B: 3 Im(a^2) and Re(a^2), and whether
// both fit (when not, the count is 0).
struct OrbitSetup {
    bool ok = false;
    std::int64_t ARAI6 = 0, AR2_AI2 = 0;
};

template <int B>
constexpr OrbitSetup orbit_setup_at(std::int64_t AR, std::int64_t AI) {
    using W = Width<B>;
    constexpr int F = W::kFraction;
    // The squares and AR AI need 2B - 1 bits: 64 hold them at 16 and 32 bits.
    using Wide = std::conditional_t<B == 64, Int128, std::int64_t>;
    // ARAI6 := (6 AR AI) sar F of the exact product, which needs up to
    // 2B + 1 bits (more than 128 at 64 bits). With p = AR AI = 2^(F - 1) q
    // + r, 0 <= r < 2^(F - 1), it is floor(3 p / 2^(F - 1)) = 3 q + floor(3 r
    // / 2^(F - 1)), whose parts all fit.
    const Wide p = Wide{AR} * AI;
    const Wide q = p >> (F - 1);
    const Wide r = p - q * (Wide{1} << (F - 1));
    const Wide arai6 = 3 * q + ((3 * r) >> (F - 1));
    // AR2_AI2 := (AR AR - AI AI) sar F: the difference of two squares of at
    // most 2^(2B - 2) each.
    const Wide ar2 = (Wide{AR} * AR - Wide{AI} * AI) >> F;
    OrbitSetup s;
    s.ok = W::fits(arai6) && W::fits(ar2);
    if (s.ok) {
        s.ARAI6 = static_cast<std::int64_t>(arai6);
        s.AR2_AI2 = static_cast<std::int64_t>(ar2);
    }
    return s;
}

// ITERATIONS at width B of the orbit from u = start_re + i start_im for
// the sample of set-up s (which has passed) and b = BR + i BI, each fitting
// B bits, reporting to obs: the iteration of every rule, and of the Julia
// set of one sample, whose points each start an orbit of their own.
template <int B, class Observation>
std::int32_t orbit_run_at(const OrbitSetup& s, std::int64_t BR, std::int64_t BI,
                          std::int64_t start_re, std::int64_t start_im, std::int32_t ITERMAX,
                          Observation& obs) {
    using W = Width<B>;
    constexpr int F = W::kFraction;
    assert(s.ok && W::fits(BR) && W::fits(BI) && W::fits(start_re) && W::fits(start_im));
    // Wide enough for every exact intermediate value of the width.
    using Wide = std::conditional_t<B == 64, Int128, std::int64_t>;
    const Wide ARAI6 = s.ARAI6, AR2_AI2 = s.AR2_AI2;
    Wide UR = start_re;
    Wide UI = start_im;
    obs.start(s.ARAI6, s.AR2_AI2, start_re, start_im);

    std::int32_t ITERATIONS = 0;
    for (;;) {
        // The squares of values of B bits: at most 2^(2B - 2) before the
        // shift. Once the escape test has passed, |UR| and |UI| are below
        // 2^(B - 3), so no product below reaches 2^(2B - 4).
        const Wide sr = (UR * UR) >> F;
        const Wide si = (UI * UI) >> F;
        if (sr + si >= W::kEscape) {
            break;  // |u| >= 2
        }
        const Wide fr = sr - 3 * (si + AR2_AI2);
        if (!W::fits(fr)) {
            break;
        }
        // The sum of the two products is shifted as a whole.
        const Wide UT = Wide{BR} + ((fr * UR + ARAI6 * UI) >> F);
        if (!W::fits(UT)) {
            break;
        }
        const Wide fi = si - 3 * (sr - AR2_AI2);
        if (!W::fits(fi)) {
            break;
        }
        UI = Wide{BI} - ((fi * UI + ARAI6 * UR) >> F);  // from the old UI and UR
        if (!W::fits(UI)) {
            break;
        }
        UR = UT;
        ++ITERATIONS;
        obs.step(static_cast<std::int64_t>(UR), static_cast<std::int64_t>(UI));
        // The limit test follows the iteration: the loop runs at least
        // once, and the point of the last permitted iteration is never
        // tested.
        if (ITERATIONS >= ITERMAX) {
            break;
        }
    }
    return ITERATIONS;
}

// ITERATIONS at width B for a = AR + i AI, b = BR + i BI (each fitting B
// bits), the orbit starting as rule says (not Both), reporting to obs.
template <int B, class Observation>
std::int32_t orbit_seq_at(std::int64_t AR, std::int64_t AI, std::int64_t BR, std::int64_t BI,
                          OrbitRule rule, std::int32_t ITERMAX, Observation& obs) {
    assert(Width<B>::fits(AR) && Width<B>::fits(AI) && Width<B>::fits(BR) && Width<B>::fits(BI));
    assert(rule != OrbitRule::Both);
    const OrbitSetup s = orbit_setup_at<B>(AR, AI);
    if (!s.ok) {
        return 0;
    }
    // -AR fits: an AR of -2^(B - 1) never passes the set-up.
    const std::int64_t UR = rule == OrbitRule::FromB ? BR : rule == OrbitRule::PlusA ? AR : -AR;
    const std::int64_t UI = rule == OrbitRule::FromB ? BI : rule == OrbitRule::PlusA ? AI : -AI;
    return orbit_run_at<B>(s, BR, BI, UR, UI, ITERMAX, obs);
}

// ITERATIONS at width B of the orbit from u = UR + i UI for a = AR + i AI
// and b = BR + i BI (each fitting B bits): the count of point u of the
// sample's Julia set. 0 when the sample's set-up fails.
template <int B>
std::int32_t orbit_from_at(std::int64_t AR, std::int64_t AI, std::int64_t BR, std::int64_t BI,
                           std::int64_t UR, std::int64_t UI, std::int32_t ITERMAX) {
    assert(Width<B>::fits(AR) && Width<B>::fits(AI));
    const OrbitSetup s = orbit_setup_at<B>(AR, AI);
    if (!s.ok) {
        return 0;
    }
    NoWidthObserver obs;
    return orbit_run_at<B>(s, BR, BI, UR, UI, ITERMAX, obs);
}

// ITERATIONS at width B for a = AR + i AI, b = BR + i BI by rule; for Both
// the smaller of the counts from -a and from +a.
template <int B>
std::int32_t orbit_at(std::int64_t AR, std::int64_t AI, std::int64_t BR, std::int64_t BI,
                      OrbitRule rule, std::int32_t ITERMAX) {
    NoWidthObserver obs;
    if (rule == OrbitRule::Both) {
        return std::min(orbit_seq_at<B>(AR, AI, BR, BI, OrbitRule::MinusA, ITERMAX, obs),
                        orbit_seq_at<B>(AR, AI, BR, BI, OrbitRule::PlusA, ITERMAX, obs));
    }
    return orbit_seq_at<B>(AR, AI, BR, BI, rule, ITERMAX, obs);
}

// The same at a width chosen at run time (16, 32 or 64).
inline std::int32_t orbit_at_width(int bits, std::int64_t AR, std::int64_t AI, std::int64_t BR,
                                   std::int64_t BI, OrbitRule rule, std::int32_t ITERMAX) {
    switch (bits) {
        case 16:
            return orbit_at<16>(AR, AI, BR, BI, rule, ITERMAX);
        case 32:
            return orbit_at<32>(AR, AI, BR, BI, rule, ITERMAX);
        default:
            assert(bits == 64);
            return orbit_at<64>(AR, AI, BR, BI, rule, ITERMAX);
    }
}

// orbit_from_at at a width chosen at run time (16, 32 or 64).
inline std::int32_t orbit_from_at_width(int bits, std::int64_t AR, std::int64_t AI, std::int64_t BR,
                                        std::int64_t BI, std::int64_t UR, std::int64_t UI,
                                        std::int32_t ITERMAX) {
    switch (bits) {
        case 16:
            return orbit_from_at<16>(AR, AI, BR, BI, UR, UI, ITERMAX);
        case 32:
            return orbit_from_at<32>(AR, AI, BR, BI, UR, UI, ITERMAX);
        default:
            assert(bits == 64);
            return orbit_from_at<64>(AR, AI, BR, BI, UR, UI, ITERMAX);
    }
}
