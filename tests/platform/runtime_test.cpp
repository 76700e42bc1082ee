#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless.h"

namespace {

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override { HLRESET(); }
};

}  // namespace

TEST_F(RuntimeTest, ParamStrGivesArgumentsAndEmptyBeyond) {
    char prog[] = "cubic3d", a1[] = "/opt/bgi", a2[] = "extra";
    char* argv[] = {prog, a1, a2, nullptr};
    RTARGS(3, argv);
    EXPECT_EQ(PARAMSTR(0), "cubic3d");
    EXPECT_EQ(PARAMSTR(1), "/opt/bgi");
    EXPECT_EQ(PARAMSTR(2), "extra");
    EXPECT_EQ(PARAMSTR(3), "");
    EXPECT_EQ(PARAMSTR(-1), "");
    RTARGS(1, argv);
    EXPECT_EQ(PARAMSTR(1), "");
}

TEST_F(RuntimeTest, GetMemGivesAUsableBlock) {
    auto* p = static_cast<unsigned char*>(GETMEM(32768));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xA5, 32768);
    EXPECT_EQ(p[32767], 0xA5);
    FREEMEM(p);
    FREEMEM(nullptr);
}

TEST_F(RuntimeTest, FailedGetMemEndsWithCode203) {
    RTFAILNEXTALLOC();
    EXPECT_EQ(HLRUN([] {
                  GETMEM(32768, "the coverage snapshot");
                  return 0;
              }),
              203);
    // Only the next one fails.
    void* p = GETMEM(16);
    EXPECT_NE(p, nullptr);
    FREEMEM(p);
    RTFAILNEXTALLOC();
    EXPECT_EXIT(GETMEM(32768, "the coverage snapshot"), ::testing::ExitedWithCode(203),
                "cubic3d: out of memory \\(32768 bytes for the coverage snapshot\\)");
}

TEST_F(RuntimeTest, ResetForgetsAPendingAllocationFailure) {
    RTFAILNEXTALLOC();
    HLRESET();
    void* p = GETMEM(32768);
    EXPECT_NE(p, nullptr);
    FREEMEM(p);
}
