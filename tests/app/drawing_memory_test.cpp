// The program reads the settings of explore mode's memories (the first
// hits and the count table): a bad value ends every run, the picture
// cycle's too, before anything opens; the size
// of the count table is the one asked for, and one that cannot be had is
// said on standard error while explore mode draws on without the table.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/state.h"
#include "platform/headless/headless.h"
#include "support/program.h"
#include "support/progrun.h"

namespace {

// The address space the process has now, in bytes (VmSize, in kB).
long long address_space() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:")) {
            return std::stoll(line.substr(7)) * 1024;
        }
    }
    return -1;
}

// Explore mode for a view or two, then Esc, with an address space of what
// the process has now and extra_mib more: what it says on standard error
// goes there, and the process ends with its exit code.
[[noreturn]] void explore_within(long long extra_mib) {
    const long long now = address_space();
    if (now < 0) {
        std::fputs("no VmSize in /proc/self/status\n", stderr);
        std::_Exit(98);
    }
    const rlimit limit{static_cast<rlim_t>(now + (extra_mib << 20)),
                       static_cast<rlim_t>(now + (extra_mib << 20))};
    setrlimit(RLIMIT_AS, &limit);
    reset_program();
    // Two threads: the pool's thread stacks take little of the room.
    once_state.threads = 2;
    screen_custom(320, 200);
    headless_key(1000, 27);
    std::exit(run_cubic({"cubic3d", "--explore"}));
}

}  // namespace

TEST(MemorySettings, ABadValueEndsEveryRunBeforeAnythingOpens) {
    struct Case {
        const char* name;
        const char* value;
        const char* said;
    };
    for (const Case c :
         {Case{"CUBIC3D_REUSE_MIB", "abc",
               "cubic3d: CUBIC3D_REUSE_MIB must be a whole number of MiB from 0 to 65536\n"},
          Case{"CUBIC3D_FIRST_HITS", "on",
               "cubic3d: CUBIC3D_FIRST_HITS must be 1, 0, yes, no, true or false\n"}}) {
        for (const bool explore : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (explore ? " in explore mode" : " in the cycle"));
            reset_program();
            const EnvSet env(c.name, c.value);
            testing::internal::CaptureStderr();
            const int code = explore ? run_cubic({"cubic3d", "--explore"}) : run_cubic({"cubic3d"});
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
            EXPECT_EQ(code, 2);
            EXPECT_EQ(headless_close_count(), 0) << "graphics were started";
        }
    }
}

// The table takes the memory asked for, and only that: a size beyond the
// room left is said, the default fits into 512 MiB but not into 128, and 0
// asks for no table at all, however little room there is. Explore mode
// goes on either way and ends with Esc.
TEST(MemorySettings, TheTableHasTheSizeAskedForOrSaysItCannot) {
    const std::string cannot =
        "cubic3d: CUBIC3D_REUSE_MIB: the [0-9]+ MiB of the count table cannot be had; explore "
        "mode draws without it";
    struct Case {
        const char* mib;  // nullptr: not set
        long long room_mib;
        bool said;
    };
    for (const Case c : {Case{"4096", 1024, true}, Case{nullptr, 512, false},
                         Case{nullptr, 128, true}, Case{"0", 128, false}}) {
        SCOPED_TRACE(std::string(c.mib != nullptr ? c.mib : "the default") + " MiB in " +
                     std::to_string(c.room_mib) + " MiB");
        if (c.mib != nullptr) {
            setenv("CUBIC3D_REUSE_MIB", c.mib, 1);
        } else {
            unsetenv("CUBIC3D_REUSE_MIB");
        }
        EXPECT_EXIT(explore_within(c.room_mib), ::testing::ExitedWithCode(0),
                    c.said ? cannot : std::string("^$"));
        unsetenv("CUBIC3D_REUSE_MIB");
    }
}
