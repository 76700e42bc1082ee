// The window program waiting for a key uses next to no processor time: its
// wait sleeps until a key comes or, in demo mode, until the demo timeout is
// up, with no polling in between.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/skip.h"

namespace {

// Processor ticks (user and system) of process pid so far, -1 when it is gone.
long process_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(end + 2));
    std::string f;
    long utime = 0, stime = 0;
    // Fields 3 ... 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i) {
        fields >> f;
    }
    fields >> utime >> stime;
    return fields ? utime + stime : -1;
}

// The fewest ticks the process took in a window of three seconds, over
// windows until one takes none or until seconds have passed.
long fewest_ticks(pid_t pid, int seconds) {
    long fewest = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (fewest != 0 && std::chrono::steady_clock::now() < until) {
        const long a = process_ticks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const long b = process_ticks(pid);
        if (a < 0 || b < 0) {
            return -1;
        }
        fewest = fewest < 0 ? b - a : std::min(fewest, b - a);
    }
    return fewest;
}

}  // namespace

#ifdef C3_CUBICBIN

// Under a virtual X server, with SDL's dummy sound driver (whose thread
// wakes for every buffer, as a real device's does, until the device rests),
// the wait after the first picture and the demo mode's wait each take less
// than a thousandth of a core over three seconds: with ticks of ten
// milliseconds, none.
TEST(Idle, WaitingProgramTakesNoProcessorTime) {
    const std::string xvfb = child::on_path("Xvfb"), xdotool = child::on_path("xdotool");
    if (xvfb.empty() || xdotool.empty()) {
        C3_SKIP("needs Xvfb and xdotool (scripts/deps.sh installs them)");
    }
    child::XServer x(xvfb);
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    const child::Launch launch = child::window_program(C3_CUBICBIN, x.display, scratch);
    const pid_t pid = child::start(launch, scratch + "/out", scratch + "/err");
    ASSERT_GT(pid, 0);
    // The first windows may still hold the drawing of the first picture.
    EXPECT_EQ(fewest_ticks(pid, 60), 0) << "ticks in three seconds of the wait for a key";

    child::Launch key;
    key.argv = {xdotool,  "search",    "--sync",    "--onlyvisible",
                "--name", "^cubic3d$", "mousemove", "--window",
                "%1",     "10",        "10",        "key",
                "d"};
    key.set = {{"DISPLAY", x.display}};
    key.seconds = 20;
    ASSERT_EQ(child::run(key, scratch).exit, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Demo mode: the wait ends by itself ten seconds after the key.
    const long a = process_ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(process_ticks(pid) - a, 0) << "ticks in three seconds of the demo mode's wait";

    kill(pid, SIGTERM);
    bool timedout = false;
    EXPECT_EQ(child::finish(pid, 20, timedout), 0) << child::slurp(scratch + "/err");
    std::filesystem::remove_all(scratch);
}

#endif  // C3_CUBICBIN
