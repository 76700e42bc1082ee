// Rows of samples as the row kernels and the count table hand them back:
// a row described in words, and two rows' counts compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "volume/row_samples.h"

inline std::string row_text(const RowSamples& in) {
    const auto p = [](const char* name, const RowParam& r) {
        return std::string(name) + " " + std::to_string(r.start) + " + k " + std::to_string(r.step);
    };
    return std::to_string(in.bits) + " bits, n " + std::to_string(in.n) + ", " + p("AR", in.AR) +
           ", " + p("AI", in.AI) + ", " + p("BR", in.BR) + ", " + p("BI", in.BI) + ", rule " +
           std::to_string(static_cast<int>(in.rule)) + ", ITERMAX " + std::to_string(in.ITERMAX) +
           ", keep " + std::to_string(in.keep_min) + " ... " + std::to_string(in.keep_max);
}

// Everything that is defined equal to the portable row's.
inline ::testing::AssertionResult same_counts(const RowSamples& in, const RowCounts& got,
                                              const RowCounts& want) {
    if (got.tested != want.tested || got.iter_sum != want.iter_sum) {
        return ::testing::AssertionFailure()
               << "tested " << got.tested << " sum " << got.iter_sum << ", want " << want.tested
               << " and " << want.iter_sum << " (" << row_text(in) << ")";
    }
    for (int k = 0; k < kRowSamplesMax; ++k) {
        const bool g = (got.kept[k / 64] >> (k % 64) & 1) != 0;
        const bool w = (want.kept[k / 64] >> (k % 64) & 1) != 0;
        if (g != w || (w && got.it[k] != want.it[k])) {
            return ::testing::AssertionFailure()
                   << "sample " << k << ": kept " << g << " count " << got.it[k] << ", want " << w
                   << " and " << want.it[k] << " (" << row_text(in) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// same_counts against the portable row of in.
inline ::testing::AssertionResult portable_counts(const RowSamples& in, const RowCounts& got) {
    RowCounts want;
    row_counts_portable(in, want);
    return same_counts(in, got, want);
}
