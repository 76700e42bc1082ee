// The whole program when the snapshot block cannot be had: the run time ends
// it at once with exit code 203 and says so in one line on stderr; nothing
// goes to the console.
#include <gtest/gtest.h>

#include <string>

#include "app/cubic.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "support/program.h"

TEST(OutOfMemory, NoSnapshotBlockEndsTheProgramWith203AndOneLine) {
    reset_program();
    headless_key(1000, 27);
    runtime_fail_next_alloc();
    static char name[] = "cubic3d";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    const int code = headless_run([&argv] { return cubic_main(1, argv); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 203);
    EXPECT_EQ(err, "cubic3d: out of memory (32768 bytes for the coverage snapshot)\n");
    EXPECT_TRUE(headless_console().empty());
    // It ended inside start-up: no picture, no beep, the Esc never read.
    EXPECT_TRUE(headless_tones().empty());
    EXPECT_EQ(headless_pending_keys(), 1u);
}
