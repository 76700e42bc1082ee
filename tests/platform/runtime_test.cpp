#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless.h"
#include "support/program_end.h"

namespace {

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override { headless_reset(); }
};

}  // namespace

TEST_F(RuntimeTest, ParamStrGivesArgumentsAndEmptyBeyond) {
    char prog[] = "cubic3d", a1[] = "/opt/bgi", a2[] = "extra";
    char* argv[] = {prog, a1, a2, nullptr};
    runtime_args(3, argv);
    EXPECT_EQ(param_str(0), "cubic3d");
    EXPECT_EQ(param_str(1), "/opt/bgi");
    EXPECT_EQ(param_str(2), "extra");
    EXPECT_EQ(param_str(3), "");
    EXPECT_EQ(param_str(-1), "");
    runtime_args(1, argv);
    EXPECT_EQ(param_str(1), "");
}

TEST_F(RuntimeTest, GetMemGivesAUsableBlock) {
    auto* p = static_cast<unsigned char*>(get_mem(32768));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xA5, 32768);
    EXPECT_EQ(p[32767], 0xA5);
    free_mem(p);
    free_mem(nullptr);
}

TEST_F(RuntimeTest, FailedGetMemEndsWithCode203) {
    runtime_fail_next_alloc();
    EXPECT_EQ(headless_run([] {
                  get_mem(32768, "the coverage snapshot");
                  return 0;
              }),
              203);
    // Only the next one fails.
    void* p = get_mem(16);
    EXPECT_NE(p, nullptr);
    free_mem(p);
    runtime_fail_next_alloc();
    EXPECT_EXIT(end_as_program([] { get_mem(32768, "the coverage snapshot"); }),
                ::testing::ExitedWithCode(203),
                "cubic3d: out of memory \\(32768 bytes for the coverage snapshot\\)");
}

TEST_F(RuntimeTest, ResetForgetsAPendingAllocationFailure) {
    runtime_fail_next_alloc();
    headless_reset();
    void* p = get_mem(32768);
    EXPECT_NE(p, nullptr);
    free_mem(p);
}
