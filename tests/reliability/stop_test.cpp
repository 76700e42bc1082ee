// The real executables as child processes, stopped and on many threads:
// SIGTERM ends the program and the render tool within a second, whatever
// they are doing (starting, drawing on one thread or on hundreds, waiting
// for a key), and the render tool draws on as many threads as it may be
// asked for what it draws on one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stopped {
    int exit = -1;       // exit code; 128 + n when ended by signal n
    double seconds = 0;  // from the signal to the end
};

// Starts SPEC, sends it SIGTERM once ready(pid) holds (or after DELAY when
// none is given) and waits up to ten seconds for it to end.
Stopped stop_after(const child::Launch& launch, std::chrono::milliseconds delay,
                   const std::string& scratch, const std::function<bool(pid_t)>& ready = {}) {
    Stopped r;
    const pid_t pid = child::start(launch, scratch + "/out", scratch + "/err");
    if (pid <= 0) {
        return r;
    }
    if (ready) {
        // Looked at every few milliseconds, for ten seconds at most.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (!ready(pid) && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } else {
        std::this_thread::sleep_for(delay);
    }
    kill(pid, SIGTERM);
    const Clock::time_point sent = Clock::now();
    bool timedout = false;
    r.exit = child::finish(pid, 10, timedout);
    r.seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    return r;
}

// The sanitizer builds' leak check at the end is no part of stopping.
std::pair<std::string, std::string> no_leak_check() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"};
}

// What /proc tells of a child: the name of each of its threads, and the
// processor time it has used, in clock ticks.
std::vector<std::string> thread_names(pid_t pid) {
    std::vector<std::string> names;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::string name = child::slurp(task.path().string() + "/comm");
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        names.push_back(name);
    }
    return names;
}
long cpu_ticks(pid_t pid) {
    const std::string stat = child::slurp("/proc/" + std::to_string(pid) + "/stat");
    // Fields 14 and 15, utime and stime, counted after the name in parentheses.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) {
            utime = std::stol(field);
        } else if (i == 15) {
            stime = std::stol(field);
        }
    }
    return utime + stime;
}

// The moments SIGTERM comes at. Started: the program is running (the child
// has executed it). Drawing: the renderer's workers, which are named as the
// program is (SDL names its own threads), have started. Waiting: after
// that, the program has used no processor time for 100 ms, which it does
// only while it waits for a key after the picture.
bool started(pid_t pid) {
    return child::slurp("/proc/" + std::to_string(pid) + "/comm") == "cubic3d\n";
}
bool drawing(pid_t pid) {
    const std::vector<std::string> names = thread_names(pid);
    return std::count(names.begin(), names.end(), "cubic3d") > 1;
}
std::function<bool(pid_t)> waiting() {
    auto seen = std::make_shared<std::pair<long, Clock::time_point>>(-1, Clock::now());
    return [seen](pid_t pid) {
        if (!drawing(pid)) {
            return false;
        }
        const long ticks = cpu_ticks(pid);
        if (ticks != seen->first) {
            *seen = {ticks, Clock::now()};
            return false;
        }
        return Clock::now() - seen->second >= std::chrono::milliseconds(100);
    };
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
    child::Launch launch;
    launch.argv = {C3_CUBICBIN};
    launch.unset = {"DISPLAY", "WAYLAND_DISPLAY", "CUBIC3D_ADAPTER", "CUBIC3D_WINDOW"};
    launch.set = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, no_leak_check()};
    launch.dir = scratch;
    const struct {
        const char* when;
        std::function<bool(pid_t)> ready;
    } moments[] = {{"at start-up", started}, {"while drawing", drawing}, {"waiting", waiting()}};
    for (const auto& m : moments) {
        SCOPED_TRACE(std::string("SIGTERM ") + m.when);
        const Stopped r = stop_after(launch, {}, scratch, m.ready);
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
        child::Launch launch;
        launch.argv = {C3_RENDERBIN, "--picture", "5",        "--size",  "1024x768",
                       "--threads",  threads,     "--output", "bild.png"};
        launch.set = {no_leak_check()};
        launch.dir = scratch;
        for (const int ms : {2, 20, 60}) {
            SCOPED_TRACE(std::string(threads) + " threads, SIGTERM after " + std::to_string(ms) +
                         " ms");
            const Stopped r = stop_after(launch, std::chrono::milliseconds(ms), scratch);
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
        child::Launch launch;
        launch.argv = {C3_RENDERBIN, "--picture", "4",     "--size",   "320x200",
                       "--erase",    "--threads", threads, "--output", threads + ".png"};
        launch.dir = scratch;
        launch.seconds = 60;
        const child::Result r = child::run(launch, scratch);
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
