// The real executables as child processes, stopped and on many threads:
// SIGTERM ends the program and the render tool within a second, whatever
// they are doing (starting, drawing on one thread or on hundreds, waiting
// for a key), and the render tool draws on as many threads as it may be
// asked for what it draws on one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"

namespace {

using ClockTyp = std::chrono::steady_clock;

struct StoppedTyp {
    int exit = -1;       // exit code; 128 + n when ended by signal n
    double seconds = 0;  // from the signal to the end
};

// Starts SPEC, sends it SIGTERM after DELAY and waits up to ten seconds for
// it to end.
StoppedTyp stop_after(const child::Spec& spec, std::chrono::milliseconds delay,
                      const std::string& scratch) {
    StoppedTyp r;
    const pid_t pid = child::start(spec, scratch + "/out", scratch + "/err");
    if (pid <= 0) {
        return r;
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGTERM);
    const ClockTyp::time_point sent = ClockTyp::now();
    bool timedout = false;
    r.exit = child::finish(pid, 10, timedout);
    r.seconds = std::chrono::duration<double>(ClockTyp::now() - sent).count();
    return r;
}

// The sanitizer builds' leak check at the end is no part of stopping.
std::pair<std::string, std::string> no_leak_check() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"};
}

}  // namespace

#ifdef C3_CUBICBIN

// The program on SDL's dummy drivers (no display needed), on every core:
// SIGTERM at start-up, during the first picture and in the wait after it
// ends it within a second, with exit code 0 as closing the window does (or
// by the signal itself, before the window is open).
TEST(StopRequest, EndsTheProgramWithinASecond) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    child::Spec spec;
    spec.argv = {C3_CUBICBIN};
    spec.unset = {"DISPLAY", "WAYLAND_DISPLAY", "CUBIC3D_ADAPTER", "CUBIC3D_WINDOW"};
    spec.set = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, no_leak_check()};
    spec.dir = scratch;
    for (const int ms : {5, 40, 150, 600, 2000}) {
        SCOPED_TRACE("SIGTERM after " + std::to_string(ms) + " ms");
        const StoppedTyp r = stop_after(spec, std::chrono::milliseconds(ms), scratch);
        EXPECT_TRUE(r.exit == 0 || r.exit == 128 + SIGTERM)
            << "exit " << r.exit << ", stderr: " << child::slurp(scratch + "/err");
        EXPECT_LT(r.seconds, 1.0);
    }
    std::filesystem::remove_all(scratch);
}

#endif  // C3_CUBICBIN

#ifdef C3_RENDERBIN

// The render tool on one thread and on 256: SIGTERM while it starts and
// while it draws ends it within a second.
TEST(StopRequest, EndsTheRenderToolWithinASecond) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    for (const char* threads : {"1", "256"}) {
        child::Spec spec;
        spec.argv = {C3_RENDERBIN, "--picture", "5",        "--size",  "1024x768",
                     "--threads",  threads,     "--output", "bild.png"};
        spec.set = {no_leak_check()};
        spec.dir = scratch;
        for (const int ms : {2, 20, 60}) {
            SCOPED_TRACE(std::string(threads) + " threads, SIGTERM after " + std::to_string(ms) +
                         " ms");
            const StoppedTyp r = stop_after(spec, std::chrono::milliseconds(ms), scratch);
            EXPECT_NE(r.exit, -1);
            EXPECT_LT(r.seconds, 1.0) << "stderr: " << child::slurp(scratch + "/err");
        }
    }
    std::filesystem::remove_all(scratch);
}

// The render tool on 128, 200 and 256 threads, far more than a slice of the
// picture has rows to share out: it ends, and writes the very PNG that one
// thread writes (with --erase, which clears the time line too and with it
// the drawing's real time).
TEST(RenderToolThreads, DrawsOnManyThreadsWhatItDrawsOnOne) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    const auto render = [&](const std::string& threads) {
        child::Spec spec;
        spec.argv = {C3_RENDERBIN, "--picture", "4",     "--size",   "320x200",
                     "--erase",    "--threads", threads, "--output", threads + ".png"};
        spec.dir = scratch;
        spec.seconds = 60;
        const child::Result r = child::run(spec, scratch);
        EXPECT_FALSE(r.timed_out) << "on " << threads << " threads";
        EXPECT_EQ(r.exit, 0) << "on " << threads << " threads: " << r.err;
        return child::slurp(scratch + "/" + threads + ".png");
    };
    const std::string one = render("1");
    ASSERT_FALSE(one.empty());
    for (const char* threads : {"128", "200", "256"}) {
        EXPECT_TRUE(render(threads) == one) << "the PNGs of 1 and " << threads << " threads differ";
    }
    std::filesystem::remove_all(scratch);
}

#endif  // C3_RENDERBIN
