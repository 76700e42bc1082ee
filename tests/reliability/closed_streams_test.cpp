// The real executables started with standard input, output or error closed
// (the shell's <&-, >&-, 2>&-): the closed descriptors hold /dev/null, so no
// file opened later takes their number, and the program still does its work
// and ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/skip.h"

namespace {

using Clock = std::chrono::steady_clock;

// What descriptor fd of process pid refers to, empty when it is closed.
std::string fd_target(pid_t pid, int fd) {
    std::error_code ec;
    const auto to = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
    return ec ? std::string() : to.string();
}

// Waits up to seconds for every descriptor of fds to hold /dev/null.
bool holds_dev_null(pid_t pid, const std::vector<int>& fds, int seconds) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        bool all = true;
        for (const int fd : fds) {
            all = all && fd_target(pid, fd) == "/dev/null";
        }
        if (all || Clock::now() > until) {
            return all;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string closed_name(const std::vector<int>& fds) {
    std::string s = "closed";
    for (const int fd : fds) {
        s += ' ';
        s += std::to_string(fd);
    }
    return s;
}

const std::vector<std::vector<int>> kClosedSets = {{0}, {1}, {2}, {0, 1, 2}};

}  // namespace

#ifdef C3_RENDERBIN

// The render tool writes into a FIFO, so that it waits there with its
// descriptors to be looked at; what arrives is the very PNG of a run with
// every stream open.
TEST(ClosedStreams, RenderToolHoldsThemAndWritesTheWholePicture) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    const std::vector<std::string> args = {C3_RENDERBIN, "--picture", "4",       "--size",
                                           "320x200",    "--erase",   "--output"};
    child::Launch plain;
    plain.argv = args;
    plain.argv.push_back("plain.png");
    plain.dir = scratch;
    ASSERT_EQ(child::run(plain, scratch).exit, 0);
    const std::string want = child::slurp(scratch + "/plain.png");
    ASSERT_FALSE(want.empty());

    const std::string fifo = scratch + "/picture.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<int>& fds : kClosedSets) {
        SCOPED_TRACE(closed_name(fds));
        child::Launch launch = plain;
        launch.argv.back() = fifo;
        launch.closed = fds;
        const pid_t pid = child::start(launch, scratch + "/out", scratch + "/err");
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(holds_dev_null(pid, fds, 10));
        std::ifstream in(fifo, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        bool timedout = false;
        EXPECT_EQ(child::finish(pid, 30, timedout), 0) << child::slurp(scratch + "/err");
        EXPECT_TRUE(got == want) << got.size() << " bytes, " << want.size() << " wanted";
    }
    std::filesystem::remove_all(scratch);
}

#endif  // C3_RENDERBIN

#ifdef C3_CUBICBIN

// The window program under a virtual X server: F12 saves the screen, whose
// line goes to the closed standard error (not into the display
// connection), and Esc then ends the program.
TEST(ClosedStreams, WindowProgramHoldsThemSavesTheScreenAndEndsOnEsc) {
    const std::string xvfb = child::on_path("Xvfb"), xdotool = child::on_path("xdotool");
    if (xvfb.empty() || xdotool.empty()) {
        C3_SKIP("needs Xvfb and xdotool (scripts/deps.sh installs them)");
    }
    child::XServer x(xvfb);
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    const auto xdo = [&](const std::vector<std::string>& args) {
        return child::xdotool(xdotool, x.display, args, scratch);
    };
    for (const std::vector<int>& fds : {std::vector<int>{2}, std::vector<int>{0, 1, 2}}) {
        SCOPED_TRACE(closed_name(fds));
        const std::string dir = child::temp_dir();
        ASSERT_FALSE(dir.empty());
        child::Launch launch = child::window_program(C3_CUBICBIN, x.display, dir);
        launch.closed = fds;
        const pid_t pid = child::start(launch, scratch + "/out", scratch + "/err");
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(holds_dev_null(pid, fds, 10));
        const child::Result found =
            xdo({"search", "--sync", "--onlyvisible", "--name", "^cubic3d$"});
        ASSERT_EQ(found.exit, 0) << "no window";
        const std::string win = found.out.substr(0, found.out.find('\n'));
        // No window manager: the keyboard goes to the window under the pointer.
        xdo({"mousemove", "--window", win, "10", "10"});
        xdo({"key", "F12"});
        const std::string shot = dir + "/cubic3d-0001.png";
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(shot) && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(std::filesystem::exists(shot));
        // An Esc while the first picture is still drawn (a sanitizer build
        // draws slowly) only stops the drawing; the next one ends the program.
        bool ended = false;
        for (int i = 0; i < 3 && !ended; ++i) {
            xdo({"key", "Escape"});
            const auto by = Clock::now() + std::chrono::seconds(5);
            while (!ended && Clock::now() < by) {
                ended = waitpid(pid, nullptr, WNOHANG) == pid;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_TRUE(ended) << "Esc did not end the program";
        if (!ended) {
            bool timedout = false;
            child::finish(pid, 1, timedout);
        }
        std::filesystem::remove_all(dir);
    }
    std::filesystem::remove_all(scratch);
}

#endif  // C3_CUBICBIN
