#include "platform/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <vector>

namespace {

// The process's affinity mask, read here without the code under test.
cpu_set_t mask_now() {
    cpu_set_t all;
    CPU_ZERO(&all);
    EXPECT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    return all;
}

TEST(UsableCores, ListsTheAffinityMaskInAscendingOrder) {
    const cpu_set_t all = mask_now();
    const std::vector<int> cores = usable_cores();
    ASSERT_EQ(static_cast<int>(cores.size()), CPU_COUNT(&all));
    for (std::size_t i = 0; i < cores.size(); ++i) {
        EXPECT_TRUE(CPU_ISSET(cores[i], &all)) << "core " << cores[i];
        if (i > 0) {
            EXPECT_LT(cores[i - 1], cores[i]);
        }
    }
}

// Held to some of its cores (as under taskset), the process lists just
// those, and the thread runs on them; held to all again, it lists all.
TEST(KeepToCores, NarrowsTheListAndTheFullListUndoesIt) {
    const std::vector<int> all = usable_cores();
    ASSERT_FALSE(all.empty());
    std::vector<std::vector<int>> parts = {{all.front()}, {all.back()}};
    if (all.size() >= 3) {
        parts.push_back({all[0], all[2]});
    }
    for (const std::vector<int>& part : parts) {
        SCOPED_TRACE(::testing::PrintToString(part));
        ASSERT_TRUE(keep_to_cores(part));
        const std::vector<int> held = usable_cores();
        const int on = sched_getcpu();
        ASSERT_TRUE(keep_to_cores(all));
        EXPECT_EQ(held, part);
        EXPECT_NE(std::find(part.begin(), part.end(), on), part.end()) << "ran on core " << on;
        EXPECT_EQ(usable_cores(), all);
    }
}

// Nothing to keep to, or a core number outside what the system can name:
// refused, and the thread keeps the cores it had.
TEST(KeepToCores, RefusesAnEmptyListAndCoresOutOfRange) {
    const std::vector<int> all = usable_cores();
    for (const std::vector<int>& bad :
         {std::vector<int>{}, std::vector<int>{-1}, std::vector<int>{all.front(), CPU_SETSIZE}}) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        EXPECT_FALSE(keep_to_cores(bad));
        EXPECT_EQ(usable_cores(), all);
    }
}

}  // namespace
