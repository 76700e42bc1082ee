// Bad input to the real executables, run as child processes: every case ends
// with its defined exit code and message, never with a crash, and nothing
// the user has is overwritten or lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reliability/child.h"

namespace {

// Whether the graphics start fails with -2 (no display) or -3 (no driver
// directory) must not depend on the machine the test runs on.
const std::vector<std::string> NODISPLAY = {"DISPLAY",         "WAYLAND_DISPLAY",
                                            "SDL_VIDEODRIVER", "CUBIC3D_ADAPTER",
                                            "CUBIC3D_WINDOW",  "SDL_AUDIODRIVER"};

struct CASETYP {
    const char* NAME;
    std::vector<std::string> ARGS;  // after the executable
    std::vector<std::pair<std::string, std::string>> SET;
    int EXIT;
    const char* OUT;        // exact stdout, or nullptr: anything
    const char* ERR;        // a piece of stderr, "" for nothing at all, nullptr: anything
    bool REPLACED = false;  // the regular file now holds a whole PNG (else it is untouched)
    long FSIZELIMIT = -1;   // bytes a file of the child may grow to
};

constexpr const char* REGULAR = "not a directory\n";

// A whole PNG: its signature, and the IEND chunk as the last thing.
bool WHOLEPNG(const std::string& s) {
    const std::string sig = "\x89PNG\r\n\x1a\n";
    const std::string iend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return s.size() > sig.size() + iend.size() && s.compare(0, sig.size(), sig) == 0 &&
           s.compare(s.size() - iend.size(), iend.size(), iend) == 0;
}

// Replaces the placeholders in an argument: @DIR@ the case's working
// directory, @FILE@ a regular file in it.
std::string FILL(std::string a, const std::string& dir) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"@DIR@", dir}, {"@FILE@", dir + "/regular.txt"}}) {
        for (std::size_t at = a.find(key); at != std::string::npos; at = a.find(key)) {
            a.replace(at, key.size(), value);
        }
    }
    return a;
}

// refused: a piece of stderr that every case with exit code 2 shows as well.
void RUNCASES(const std::string& exe, const std::vector<CASETYP>& cases, const char* refused) {
    const std::string scratch = CHILD::TEMPDIR();
    ASSERT_FALSE(scratch.empty());
    for (const CASETYP& c : cases) {
        SCOPED_TRACE(c.NAME);
        const std::string dir = CHILD::TEMPDIR();
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir + "/regular.txt") << REGULAR;
        CHILD::SPECTYP spec;
        spec.ARGV.push_back(exe);
        for (const std::string& a : c.ARGS) {
            spec.ARGV.push_back(FILL(a, dir));
        }
        spec.SET = c.SET;
        spec.UNSET = NODISPLAY;
        spec.DIR = dir;
        spec.FSIZELIMIT = c.FSIZELIMIT;
        const CHILD::RESULTTYP r = CHILD::RUN(spec, scratch);
        EXPECT_FALSE(r.TIMEDOUT);
        EXPECT_EQ(r.EXIT, c.EXIT) << "stdout: " << r.OUT << "\nstderr: " << r.ERR;
        if (c.OUT != nullptr) {
            EXPECT_EQ(r.OUT, c.OUT);
        }
        if (c.ERR == nullptr) {
            // The display libraries may say why they found no display.
        } else if (*c.ERR == '\0') {
            EXPECT_EQ(r.ERR, "");
        } else {
            EXPECT_NE(r.ERR.find(c.ERR), std::string::npos) << "stderr: " << r.ERR;
        }
        if (c.EXIT == 2) {
            EXPECT_NE(r.ERR.find(refused), std::string::npos) << "stderr: " << r.ERR;
        }
        const std::string regular = CHILD::SLURP(dir + "/regular.txt");
        if (c.REPLACED) {
            EXPECT_TRUE(WHOLEPNG(regular)) << regular.size() << " bytes";
        } else {
            EXPECT_EQ(regular, REGULAR);
        }
        // Nothing was written beside the file that was there.
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) {
            ++entries;
        }
        EXPECT_EQ(entries, 1);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::remove_all(scratch);
}

#ifdef C3_CUBICBIN

constexpr const char* NOTFOUND = "Fehler: -3 bei Graphic - INIT\n";
constexpr const char* NOADAPTER = "Fehler: -2 bei Graphic - INIT\n";

// The driver directory is looked at before the display: a bad one is
// reported as -3 whether or not there is a display.
TEST(BADINPUT, ProgramStartsOrFailsWithItsOwnLine) {
    const std::string longpath = "/" + std::string(4095, 'a');
    const char* const ADAPTERS = "CUBIC3D_ADAPTER must be vga, ega, cga or herc";
    // One row a case: what it is, the arguments, the environment, the exit
    // code, stdout, a piece of stderr.
    // clang-format off
    const std::vector<CASETYP> cases = {
        {"no display", {}, {}, 0, NOADAPTER, nullptr},
        {"driver directory missing", {"/nonexistent/cubic3d-drivers"}, {}, 0, NOTFOUND, ""},
        {"driver directory is a regular file", {"@FILE@"}, {}, 0, NOTFOUND, ""},
        {"driver directory below a regular file", {"@FILE@/bgi"}, {}, 0, NOTFOUND, ""},
        {"empty driver directory is the current one", {""}, {}, 0, NOADAPTER, nullptr},
        {"existing driver directory", {"@DIR@"}, {}, 0, NOADAPTER, nullptr},
        {"further arguments are ignored", {"", "/nonexistent"}, {}, 0, NOADAPTER, nullptr},
        {"4096-character driver directory", {longpath}, {}, 0, NOTFOUND, ""},
        {"driver directory not UTF-8", {"\xff\xfe\x80/bgi"}, {}, 0, NOTFOUND, ""},
        {"unknown adapter", {}, {{"CUBIC3D_ADAPTER", "svga"}}, 2, "", ADAPTERS},
        {"adapter with a blank", {}, {{"CUBIC3D_ADAPTER", "vga "}}, 2, "", ADAPTERS},
        {"empty adapter counts as unset", {}, {{"CUBIC3D_ADAPTER", ""}}, 0, NOADAPTER, nullptr},
        {"adapter in capitals", {}, {{"CUBIC3D_ADAPTER", "HERC"}}, 0, NOADAPTER, nullptr},
    };
    // clang-format on
    RUNCASES(C3_CUBICBIN, cases, ADAPTERS);
}

// A virtual X server of our own on a free display, for as long as it lives.
class XSERVER {
  public:
    explicit XSERVER(const std::string& xvfb) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        PID = fork();
        if (PID == 0) {
            // Xvfb writes the display number it chose to fd 3.
            const int null = open("/dev/null", O_RDWR);
            if (dup2(fds[1], 3) < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 ||
                dup2(null, 2) < 0) {
                _exit(126);
            }
            execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", "3", "-screen", "0", "640x480x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            DISPLAY = ":" + number;
        }
    }
    ~XSERVER() {
        if (PID > 0) {
            kill(PID, SIGTERM);
            waitpid(PID, nullptr, 0);
        }
    }
    XSERVER(const XSERVER&) = delete;
    XSERVER& operator=(const XSERVER&) = delete;

    std::string DISPLAY;  // empty when it did not start

  private:
    pid_t PID = -1;
};

// Lit pixels of a binary PPM image (P6, 8 bits), -1 when it is not one.
long LITPIXELS(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    long w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) {
        return -1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < static_cast<std::size_t>(w * h * 3)) {
        return -1;
    }
    long lit = 0;
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
        lit += (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 0) ? 1 : 0;
    }
    return lit;
}

// No audio device: the program runs silent. It needs a display for that, so
// it runs under a virtual X server; once the first picture is on the screen
// it gets SIGTERM, which ends it like closing the window, with exit code 0.
TEST(BADINPUT, NoAudioDeviceStillDraws) {
    const std::string xvfb = CHILD::ONPATH("Xvfb"), grab = CHILD::ONPATH("import");
    if (xvfb.empty() || grab.empty()) {
        GTEST_SKIP() << "needs Xvfb and ImageMagick's import (scripts/deps.sh installs them)";
    }
    XSERVER x(xvfb);
    ASSERT_FALSE(x.DISPLAY.empty()) << "Xvfb did not start";
    const std::string scratch = CHILD::TEMPDIR();
    ASSERT_FALSE(scratch.empty());

    CHILD::SPECTYP spec;
    spec.ARGV = {C3_CUBICBIN};
    spec.UNSET = NODISPLAY;
    spec.SET = {{"DISPLAY", x.DISPLAY}, {"SDL_AUDIODRIVER", "nonexistent"}};
    // In the sanitizer build the display libraries (D-Bus, GL) leave memory
    // behind at the end; our own code's leaks are looked for in-process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    spec.SET.push_back(
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
    spec.DIR = scratch;
    const pid_t pid = CHILD::START(spec, scratch + "/out", scratch + "/err");
    ASSERT_GT(pid, 0);

    // Sanitizer builds draw slowly; a minute is plenty for the first picture.
    CHILD::SPECTYP shot;
    const std::string shotfile = scratch + "/shot.ppm";
    shot.ARGV = {grab, "-display", x.DISPLAY, "-window", "root", "-depth", "8", "ppm:" + shotfile};
    shot.UNSET = {"DISPLAY"};
    shot.SECONDS = 20;
    long lit = 0;
    bool running = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (lit < 10000 && running && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        running = waitpid(pid, nullptr, WNOHANG) == 0;
        if (CHILD::RUN(shot, scratch).EXIT == 0) {
            lit = LITPIXELS(CHILD::SLURP(shotfile));
        }
    }
    EXPECT_TRUE(running) << "ended by itself; stderr: " << CHILD::SLURP(scratch + "/err");
    EXPECT_GE(lit, 10000) << "the screen stayed dark";
    if (running) {
        kill(pid, SIGTERM);
        bool timedout = false;
        EXPECT_EQ(CHILD::FINISH(pid, 20, timedout), 0)
            << "stderr: " << CHILD::SLURP(scratch + "/err");
        EXPECT_FALSE(timedout);
    }
    std::filesystem::remove_all(scratch);
}

#endif  // C3_CUBICBIN

#ifdef C3_RENDERBIN

// The render tool: bad arguments give the usage and exit code 2; a PNG that
// cannot be written gives exit code 1 and leaves nothing behind, and an
// existing file is either replaced by a whole PNG or kept as it was.
TEST(BADINPUT, RenderToolRefusesOrWritesAWholeFile) {
    constexpr const char* USAGE = "usage: cubic3d-render";
    const char* const SIZE = "--size must be";
    const char* const PICTURE = "--picture must be";
    const char* const WHY = "cubic3d-render: ";
    const std::string out = "@DIR@/regular.txt";
    // One row a case: what it is, the arguments, the environment, the exit
    // code, stdout, a piece of stderr; whether the regular file ends up
    // replaced, and how far files may grow.
    // clang-format off
    const std::vector<CASETYP> cases = {
        {"size 0", {"--picture", "1", "--size", "0x480", "--output", out}, {}, 2, "", SIZE},
        {"size negative", {"--picture", "1", "--size", "-640x480", "--output", out}, {}, 2, "", SIZE},
        {"size above the limit", {"--picture", "1", "--size", "640x4097", "--output", out}, {}, 2, "", SIZE},
        {"size below the limit", {"--picture", "1", "--size", "63x480", "--output", out}, {}, 2, "", SIZE},
        {"size not a number", {"--picture", "1", "--size", "widexhigh", "--output", out}, {}, 2, "", SIZE},
        {"size without height", {"--picture", "1", "--size", "640", "--output", out}, {}, 2, "", SIZE},
        {"picture 0", {"--picture", "0", "--output", out}, {}, 2, "", PICTURE},
        {"picture 8", {"--picture", "8", "--output", out}, {}, 2, "", PICTURE},
        {"picture x", {"--picture", "x", "--output", out}, {}, 2, "", PICTURE},
        {"no picture", {"--output", out}, {}, 2, "", USAGE},
        {"no output", {"--picture", "1"}, {}, 2, "", USAGE},
        {"output directory missing", {"--picture", "1", "--size", "64x64", "--output", "@DIR@/missing/bild.png"}, {}, 1, "", WHY},
        {"output is a directory", {"--picture", "1", "--size", "64x64", "--output", "@DIR@"}, {}, 1, "", WHY},
        {"output where no file can be made", {"--picture", "1", "--size", "64x64", "--output", "/proc/cubic3d-render.png"}, {}, 1, "", WHY},
        {"existing output replaced", {"--picture", "2", "--size", "320x240", "--output", out}, {}, 0, "", "", true},
        {"existing output kept when the disk fills up", {"--picture", "2", "--size", "320x240", "--output", out}, {}, 1, "", WHY, false, 1000},
    };
    // clang-format on
    RUNCASES(C3_RENDERBIN, cases, USAGE);
}

#endif  // C3_RENDERBIN

}  // namespace
