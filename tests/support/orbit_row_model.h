// The orbit test of a row sample by sample, as orbit_row must hand it
// back, and the comparison of two rows: for the tests of the lane kernels
// and of the cache of counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "render/fast/orbit.h"
#include "volume/orbit_at.h"

// What orbit_row must hand back for row in, from orbit_at sample by sample.
inline OrbitRowOut model_row(const OrbitRowIn& in) {
    OrbitRowOut e;
    for (int k = 0; k < in.n; ++k) {
        if (in.skip[k] != 0) {
            continue;
        }
        const auto along = [k](std::int16_t v, std::int16_t step) {
            return narrow16(v + k * std::int32_t{step});
        };
        const OrbitRule rule = in.start == OrbitStart::FromB   ? OrbitRule::FromB
                               : in.start == OrbitStart::PlusA ? OrbitRule::PlusA
                                                               : OrbitRule::MinusA;
        const auto it = static_cast<std::int16_t>(
            orbit_at<16>(along(in.XBEG, in.XSTEP), along(in.AI, in.ai_step),
                         along(in.BR, in.br_step), along(in.BI, in.bi_step), rule, in.ITERMAX));
        ++e.tested;
        e.iter_sum += static_cast<std::uint64_t>(it);
        if (it >= in.keep_min && it <= in.keep_max) {
            e.kept[k / 64] |= std::uint64_t{1} << (k % 64);
            e.it[k] = it;
        }
    }
    return e;
}

// Compares everything that is defined; true when equal, with the first
// difference reported.
inline ::testing::AssertionResult same_row(const OrbitRowIn& in, const OrbitRowOut& got_row,
                                           const OrbitRowOut& want_row) {
    const auto where = [&] {
        return " (N " + std::to_string(in.n) + ", XBEG " + std::to_string(in.XBEG) + ", XSTEP " +
               std::to_string(in.XSTEP) + ", AI " + std::to_string(in.AI) + " step " +
               std::to_string(in.ai_step) + ", BR " + std::to_string(in.BR) + " step " +
               std::to_string(in.br_step) + ", BI " + std::to_string(in.BI) + " step " +
               std::to_string(in.bi_step) + ", start " +
               std::to_string(static_cast<int>(in.start)) + ", ITERMAX " +
               std::to_string(in.ITERMAX) + ")";
    };
    if (got_row.tested != want_row.tested || got_row.iter_sum != want_row.iter_sum) {
        return ::testing::AssertionFailure()
               << "tested " << got_row.tested << " sum " << got_row.iter_sum << ", want "
               << want_row.tested << " and " << want_row.iter_sum << where();
    }
    for (int k = 0; k < kOrbitRowMax; ++k) {
        const bool got = (got_row.kept[k / 64] >> (k % 64) & 1) != 0;
        const bool want = (want_row.kept[k / 64] >> (k % 64) & 1) != 0;
        if (got != want || (want && got_row.it[k] != want_row.it[k])) {
            return ::testing::AssertionFailure()
                   << "sample " << k << ": kept " << got << " count " << got_row.it[k] << ", want "
                   << want << " and " << want_row.it[k] << where();
        }
    }
    return ::testing::AssertionSuccess();
}
