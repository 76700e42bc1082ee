// The whole program when the snapshot block cannot be had: the run time ends
// it at once with exit code 203 and says so in one line on stderr; nothing
// goes to the console.
#include <gtest/gtest.h>

#include <string>

#include "app/cubic.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"

TEST(OUTOFMEMORY, NoSnapshotBlockEndsTheProgramWith203AndOneLine) {
    HLRESET();
    HLKEY(1000, 27);
    RTFAILNEXTALLOC();
    static char name[] = "cubic3d";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    const int code = HLRUN([&argv] { return CUBICMAIN(1, argv); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 203);
    EXPECT_EQ(err, "cubic3d: out of memory (32768 bytes for the coverage snapshot)\n");
    EXPECT_TRUE(HLCONSOLE().empty());
    // It ended inside start-up: no picture, no beep, the Esc never read.
    EXPECT_TRUE(HLTONES().empty());
    EXPECT_EQ(HLPENDINGKEYS(), 1u);
}
