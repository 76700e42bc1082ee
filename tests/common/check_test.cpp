#include "common/check.h"

#include <gtest/gtest.h>

// In the builds that check, a broken invariant stops the program with a line
// that names it; in the others the condition is never evaluated.
TEST(Invariant, BrokenStopsTheCheckedBuildsAndCostsNothingInTheOthers) {
    int evaluated = 0;
    const auto broken = [&] {
        ++evaluated;
        return false;
    };
    if constexpr (kChecked) {
        EXPECT_DEATH(C3_ASSERT(broken(), "a planted breach"),
                     "cubic3d: broken invariant at .*check_test.cpp:[0-9]+: a planted breach");
        EXPECT_EQ(evaluated, 0) << "the breach ran in a child of its own";
    } else {
        C3_ASSERT(broken(), "a planted breach");
        EXPECT_EQ(evaluated, 0);
    }
}
