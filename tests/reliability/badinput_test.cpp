// Bad input to the real executables, run as child processes: every case ends
// with its defined exit code and message, never with a crash, and nothing
// the user has is overwritten or lost.
#include <fcntl.h>
#include <gtest/gtest.h>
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

#include "support/child.h"
#include "support/skip.h"

namespace {

// Whether the graphics start fails with -2 (no display) or -3 (no driver
// directory) must not depend on the machine the test runs on.
const std::vector<std::string> no_display = {
    "DISPLAY",        "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "CUBIC3D_ADAPTER",
    "CUBIC3D_WINDOW", "CUBIC3D_SCALE",   "SDL_AUDIODRIVER"};

struct Case {
    const char* name;
    std::vector<std::string> args;  // after the executable
    std::vector<std::pair<std::string, std::string>> set;
    int exit;
    const char* out;        // exact stdout, or nullptr: anything
    const char* err;        // a piece of stderr, "" for nothing at all, nullptr: anything
    bool replaced = false;  // the regular file now holds a whole PNG (else it is untouched)
    long fsize_limit = -1;  // bytes a file of the child may grow to
};

constexpr const char* kRegular = "not a directory\n";

// A whole PNG: its signature, and the IEND chunk as the last thing.
bool whole_png(const std::string& s) {
    const std::string sig = "\x89PNG\r\n\x1a\n";
    const std::string iend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return s.size() > sig.size() + iend.size() && s.compare(0, sig.size(), sig) == 0 &&
           s.compare(s.size() - iend.size(), iend.size(), iend) == 0;
}

// Replaces the placeholders in an argument: @dir@ the case's working
// directory, @FILE@ a regular file in it.
std::string fill(std::string a, const std::string& dir) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"@DIR@", dir}, {"@FILE@", dir + "/regular.txt"}}) {
        for (std::size_t at = a.find(key); at != std::string::npos; at = a.find(key)) {
            a.replace(at, key.size(), value);
        }
    }
    return a;
}

// refused: a piece of stderr that every case with exit code 2 shows as well.
void run_cases(const std::string& exe, const std::vector<Case>& cases, const char* refused) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = child::temp_dir();
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir + "/regular.txt") << kRegular;
        child::Launch launch;
        launch.argv.push_back(exe);
        for (const std::string& a : c.args) {
            launch.argv.push_back(fill(a, dir));
        }
        launch.set = c.set;
        launch.unset = no_display;
        launch.dir = dir;
        launch.fsize_limit = c.fsize_limit;
        const child::Result r = child::run(launch, scratch);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit, c.exit) << "stdout: " << r.out << "\nstderr: " << r.err;
        if (c.out != nullptr) {
            EXPECT_EQ(r.out, c.out);
        }
        if (c.err == nullptr) {
            // The display libraries may say why they found no display.
        } else if (*c.err == '\0') {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << "stderr: " << r.err;
        }
        if (c.exit == 2) {
            EXPECT_NE(r.err.find(refused), std::string::npos) << "stderr: " << r.err;
        }
        const std::string regular = child::slurp(dir + "/regular.txt");
        if (c.replaced) {
            EXPECT_TRUE(whole_png(regular)) << regular.size() << " bytes";
        } else {
            EXPECT_EQ(regular, kRegular);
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

constexpr const char* kNotFound = "Fehler: -3 bei Graphic - INIT\n";
constexpr const char* kNoAdapter = "Fehler: -2 bei Graphic - INIT\n";
constexpr const char* kNoDisplayWhy =
    "cubic3d: no display could be opened: SDL found no X11 or Wayland display";

// The driver directory is looked at before the display: a bad one is
// reported as -3 whether or not there is a display. A failed start ends
// with exit code 1 and says why on standard error.
TEST(BadInput, ProgramStartsOrFailsWithItsOwnLine) {
    const std::string longpath = "/" + std::string(4095, 'a');
    const char* const adapters = "CUBIC3D_ADAPTER must be vga, ega, cga or herc";
    // One row a case: what it is, the arguments, the environment, the exit
    // code, stdout, a piece of stderr.
    // clang-format off
    const std::vector<Case> cases = {
        {"no display", {}, {}, 1, kNoAdapter, kNoDisplayWhy},
        {"driver directory missing", {"/nonexistent/cubic3d-drivers"}, {}, 1, kNotFound, "cubic3d: the directory /nonexistent/cubic3d-drivers does not exist\n"},
        {"driver directory is a regular file", {"@FILE@"}, {}, 1, kNotFound, "/regular.txt is not a directory\n"},
        {"driver directory below a regular file", {"@FILE@/drivers"}, {}, 1, kNotFound, "/regular.txt/drivers does not exist\n"},
        {"empty driver directory is the current one", {""}, {}, 1, kNoAdapter, kNoDisplayWhy},
        {"existing driver directory", {"@DIR@"}, {}, 1, kNoAdapter, kNoDisplayWhy},
        {"further arguments are ignored", {"", "/nonexistent"}, {}, 1, kNoAdapter, kNoDisplayWhy},
        {"4096-character driver directory", {longpath}, {}, 1, kNotFound, ": File name too long\n"},
        {"driver directory not UTF-8", {"\xff\xfe\x80/drivers"}, {}, 1, kNotFound, "cubic3d: the directory \xff\xfe\x80/drivers does not exist\n"},
        {"driver directory with an escape sequence", {"/no\x1b[2J\ndir"}, {}, 1, kNotFound, "cubic3d: the directory /no\\x1B[2J\\x0Adir does not exist\n"},
        {"unknown adapter", {}, {{"CUBIC3D_ADAPTER", "svga"}}, 2, "", adapters},
        {"adapter with a blank", {}, {{"CUBIC3D_ADAPTER", "vga "}}, 2, "", adapters},
        {"empty adapter counts as unset", {}, {{"CUBIC3D_ADAPTER", ""}}, 1, kNoAdapter, kNoDisplayWhy},
        {"adapter in capitals", {}, {{"CUBIC3D_ADAPTER", "HERC"}}, 1, kNoAdapter, kNoDisplayWhy},
    };
    // clang-format on
    run_cases(C3_CUBICBIN, cases, adapters);
    // What looks like an option and is none: the usage, not a driver
    // directory of that name.
    const char* const usage =
        "\nUsage: cubic3d [--pictures FILE] [--picture N] [--explore] [--view TEXT] [DRIVERDIR]\n";
    // An echoed argument is cut after 80 characters.
    const std::string long_option = "--" + std::string(100000, 'x');
    const std::string long_said = "cubic3d: unknown option --" + std::string(78, 'x') + "…\n";
    // clang-format off
    const std::vector<Case> options = {
        {"-h", {"-h"}, {}, 2, "", "cubic3d: unknown option -h\n"},
        {"--bogus", {"--bogus"}, {}, 2, "", "cubic3d: unknown option --bogus\n"},
        {"an escape sequence", {"-\x1b[2J"}, {}, 2, "", "cubic3d: unknown option -\\x1B[2J\n"},
        {"100 KB", {long_option}, {}, 2, "", long_said.c_str()},
        {"an option twice", {"--pictures", "@FILE@", "--pictures", "@FILE@"}, {}, 2, "", "cubic3d: --pictures is given twice\n"},
    };
    // clang-format on
    run_cases(C3_CUBICBIN, options, usage);
}

// A picture file that is missing, unreadable or not one ends the program
// before graphics are started (no "Fehler" line, though there is no
// display), with exit code 2 and the line that says why.
TEST(BadInput, ProgramRefusesABadPictureFileFirst) {
    // clang-format off
    const std::vector<Case> cases = {
        {"picture file missing", {"--pictures", "@DIR@/none.toml"}, {}, 2, "", "/none.toml: cannot open the picture file: No such file or directory\n"},
        {"picture file is a directory", {"--pictures", "@DIR@"}, {}, 2, "", ": cannot read the picture file: Is a directory\n"},
        {"picture file is not TOML", {"--pictures", "@FILE@", "@DIR@"}, {}, 2, "", "/regular.txt:1: "},
        {"no picture file", {"--pictures"}, {}, 2, "", "cubic3d: --pictures needs a file name\n"},
    };
    // clang-format on
    run_cases(C3_CUBICBIN, cases, ": ");
}

// The window and scale settings are read before any display is looked for.
TEST(BadInput, ProgramRefusesAWindowOrScaleSettingItDoesNotTake) {
    const char* const kWindowSettings =
        "cubic3d: CUBIC3D_WINDOW must be 1, 0, yes, no, true or false\n";
    // clang-format off
    const std::vector<Case> cases = {
        {"window setting 2", {}, {{"CUBIC3D_WINDOW", "2"}}, 2, "", kWindowSettings},
        {"window setting on", {}, {{"CUBIC3D_WINDOW", "on"}}, 2, "", kWindowSettings},
        {"window setting yes", {}, {{"CUBIC3D_WINDOW", "Yes"}}, 1, kNoAdapter, kNoDisplayWhy},
        {"window setting false", {}, {{"CUBIC3D_WINDOW", "FALSE"}}, 1, kNoAdapter, kNoDisplayWhy},
        {"scale setting integer", {}, {{"CUBIC3D_SCALE", "INTEGER"}}, 1, kNoAdapter, kNoDisplayWhy},
    };
    // clang-format on
    run_cases(C3_CUBICBIN, cases, kWindowSettings);
    const char* const kScaleSettings = "cubic3d: CUBIC3D_SCALE must be fill or integer\n";
    run_cases(C3_CUBICBIN,
              {{"scale setting whole", {}, {{"CUBIC3D_SCALE", "whole"}}, 2, "", kScaleSettings}},
              kScaleSettings);
}

// Lit pixels of a binary PPM image (P6, 8 bits), -1 when it is not one.
long lit_pixels(const std::string& ppm) {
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
TEST(BadInput, NoAudioDeviceStillDraws) {
    const std::string xvfb = child::on_path("Xvfb"), grab = child::on_path("import");
    if (xvfb.empty() || grab.empty()) {
        C3_SKIP("needs Xvfb and ImageMagick's import (scripts/deps.sh installs them)");
    }
    child::XServer x(xvfb);
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());

    child::Launch launch;
    launch.argv = {C3_CUBICBIN};
    launch.unset = no_display;
    launch.set = {{"DISPLAY", x.display}, {"SDL_AUDIODRIVER", "nonexistent"}};
    // In the sanitizer build the display libraries (D-Bus, GL) leave memory
    // behind at the end; our own code's leaks are looked for in-process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    launch.set.push_back(
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
    launch.dir = scratch;
    const pid_t pid = child::start(launch, scratch + "/out", scratch + "/err");
    ASSERT_GT(pid, 0);

    // Sanitizer builds draw slowly; a minute is plenty for the first picture.
    child::Launch shot;
    const std::string shotfile = scratch + "/shot.ppm";
    shot.argv = {grab, "-display", x.display, "-window", "root", "-depth", "8", "ppm:" + shotfile};
    shot.unset = {"DISPLAY"};
    shot.seconds = 20;
    long lit = 0;
    bool running = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (lit < 10000 && running && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        running = waitpid(pid, nullptr, WNOHANG) == 0;
        if (child::run(shot, scratch).exit == 0) {
            lit = lit_pixels(child::slurp(shotfile));
        }
    }
    EXPECT_TRUE(running) << "ended by itself; stderr: " << child::slurp(scratch + "/err");
    EXPECT_GE(lit, 10000) << "the screen stayed dark";
    if (running) {
        kill(pid, SIGTERM);
        bool timedout = false;
        EXPECT_EQ(child::finish(pid, 20, timedout), 0)
            << "stderr: " << child::slurp(scratch + "/err");
        EXPECT_FALSE(timedout);
    }
    std::filesystem::remove_all(scratch);
}

#endif  // C3_CUBICBIN

#ifdef C3_RENDERBIN

// The render tool: bad arguments give exit code 2 (and the usage where the
// command line has the wrong shape, not for a bad value), and so does an
// output that has no folder to go to or is a folder; a PNG that cannot be
// written gives exit code 1 and leaves nothing behind, and an existing
// file is either replaced by a whole PNG or kept as it was.
TEST(BadInput, RenderToolRefusesOrWritesAWholeFile) {
    constexpr const char* kUsage = "usage: cubic3d-render";
    const char* const size = "--size must be";
    const char* const PICTURE = "--picture must be";
    const char* const why = "cubic3d-render: ";
    const std::string out = "@DIR@/regular.txt";
    // An echoed argument is cut after 80 characters.
    const std::string long_option = "--" + std::string(100000, 'x');
    const std::string long_said =
        "cubic3d-render: unknown option --" + std::string(78, 'x') + "…\n";
    // One row a case: what it is, the arguments, the environment, the exit
    // code, stdout, a piece of stderr; whether the regular file ends up
    // replaced, and how far files may grow.
    // clang-format off
    const std::vector<Case> cases = {
        {"size 0", {"--picture", "1", "--size", "0x480", "--output", out}, {}, 2, "", size},
        {"size negative", {"--picture", "1", "--size", "-640x480", "--output", out}, {}, 2, "", size},
        {"size above the limit", {"--picture", "1", "--size", "640x7681", "--output", out}, {}, 2, "", size},
        {"size below the limit", {"--picture", "1", "--size", "63x480", "--output", out}, {}, 2, "", size},
        {"size not a number", {"--picture", "1", "--size", "widexhigh", "--output", out}, {}, 2, "", size},
        {"size without height", {"--picture", "1", "--size", "640", "--output", out}, {}, 2, "", size},
        {"picture 0", {"--picture", "0", "--output", out}, {}, 2, "", PICTURE},
        {"picture 8", {"--picture", "8", "--output", out}, {}, 2, "", PICTURE},
        {"picture x", {"--picture", "x", "--output", out}, {}, 2, "", PICTURE},
        {"size with an escape sequence", {"--picture", "1", "--size", "\x1b[2J", "--output", out}, {}, 2, "", "not \"\\x1B[2J\"\n"},
        {"100 KB option", {"--picture", "1", long_option, "--output", out}, {}, 2, "", long_said.c_str()},
        {"output name with a newline", {"--picture", "1", "--size", "64x64", "--output", "@DIR@/no\nne/b.png"}, {}, 2, "", "/no\\x0Ane/b.png: No such file or directory\n"},
        {"no picture", {"--output", out}, {}, 2, "", kUsage},
        {"no output", {"--picture", "1"}, {}, 2, "", kUsage},
        {"output directory missing", {"--picture", "1", "--size", "64x64", "--output", "@DIR@/missing/bild.png"}, {}, 2, "", why},
        {"output is a directory", {"--picture", "1", "--size", "64x64", "--output", "@DIR@"}, {}, 2, "", ": Is a directory\n"},
        {"output is the current directory", {"--picture", "1", "--size", "64x64", "--output", "."}, {}, 2, "", "cubic3d-render: cannot write .: Is a directory\n"},
        {"output where no file can be made", {"--picture", "1", "--size", "64x64", "--output", "/proc/cubic3d-render.png"}, {}, 1, "", why},
        {"existing output replaced", {"--picture", "2", "--size", "320x240", "--output", out}, {}, 0, "", "", true},
        {"existing output kept when the disk fills up", {"--picture", "2", "--size", "320x240", "--output", out}, {}, 1, "", "/regular.txt: File too large\n", false, 1000},
    };
    // clang-format on
    run_cases(C3_RENDERBIN, cases, why);
}

// A bad picture file: exit code 2, the line that says why, and nothing
// written, the file named by --output included.
TEST(BadInput, RenderToolRefusesABadPictureFileFirst) {
    const std::string out = "@DIR@/regular.txt";
    // clang-format off
    const std::vector<Case> cases = {
        {"picture file missing", {"--pictures", "@DIR@/none.toml", "--picture", "1", "--output", out}, {}, 2, "", "/none.toml: cannot open the picture file: No such file or directory\n"},
        {"picture file is a directory", {"--pictures", "@DIR@", "--picture", "1", "--output", out}, {}, 2, "", ": cannot read the picture file: Is a directory\n"},
        {"picture file is not TOML", {"--pictures", "@FILE@", "--picture", "1", "--output", "@DIR@/new.png"}, {}, 2, "", "/regular.txt:1: "},
        {"picture beyond the limit, of a bad file", {"--pictures", "@FILE@", "--picture", "1000", "--output", out}, {}, 2, "", "/regular.txt:1: "},
    };
    // clang-format on
    run_cases(C3_RENDERBIN, cases, ": ");
}

#endif  // C3_RENDERBIN

#if defined(C3_CUBICBIN) && defined(C3_RENDERBIN)

// What the program and the tool write to standard output is no success
// when it does not get there: on a full disk, or with standard output
// closed, each says why on standard error and ends with exit code 1.
TEST(BadInput, FailedWritesToStandardOutputAreReported) {
    struct OutCase {
        const char* what;
        const char* exe;
        std::vector<std::string> args;
        const char* stdout_to;
        const char* said;
    };
    constexpr const char* kFull = "No space left on device\n";
    constexpr const char* kClosed = "Bad file descriptor\n";
    // clang-format off
    const OutCase cases[] = {
        {"help to a full disk", C3_CUBICBIN, {"--help"}, "/dev/full", kFull},
        {"help to no standard output", C3_CUBICBIN, {"--help"}, "closed", kClosed},
        {"version to a full disk", C3_CUBICBIN, {"--version"}, "/dev/full", kFull},
        {"version to no standard output", C3_CUBICBIN, {"--version"}, "closed", kClosed},
        {"tool's help to a full disk", C3_RENDERBIN, {"--help"}, "/dev/full", kFull},
        {"tool's help to no standard output", C3_RENDERBIN, {"--help"}, "closed", kClosed},
        {"statistics to a full disk", C3_RENDERBIN, {"--picture", "1", "--size", "64x64", "--stats", "--output", "bild.png"}, "/dev/full", kFull},
        {"statistics to no standard output", C3_RENDERBIN, {"--picture", "1", "--size", "64x64", "--stats", "--output", "bild.png"}, "closed", kClosed},
        {"PNG to a full disk", C3_RENDERBIN, {"--picture", "1", "--size", "64x64", "--output", "-"}, "/dev/full", kFull},
        {"list of pictures to a full disk", C3_RENDERBIN, {"--list-pictures"}, "/dev/full", kFull},
        {"list of pictures to no standard output", C3_RENDERBIN, {"--list-pictures"}, "closed", kClosed},
    };
    // clang-format on
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c.what);
        child::Launch launch;
        launch.argv.push_back(c.exe);
        launch.argv.insert(launch.argv.end(), c.args.begin(), c.args.end());
        launch.unset = no_display;
        launch.dir = scratch;
        launch.stdout_to = c.stdout_to;
        const child::Result r = child::run(launch, scratch);
        EXPECT_EQ(r.exit, 1) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
    std::filesystem::remove_all(scratch);
}

// Picture files that once crashed both programs (keys of a million dotted
// parts, 2 MB, which the TOML parser recursed into until the stack ran out;
// from 30 500 parts on, 61 KB, as the stack goes) or took a run for each
// error: both refuse them whole, with exit code 2 and
// a line for every error, before anything is drawn or written.
TEST(BadInput, BothProgramsRefuseDeepAndFaultyPictureFiles) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    std::string dotted = "k";
    for (int k = 1; k < 1000000; ++k) {
        dotted += ".k";
    }
    const std::string deep = ": a key of more than 8 parts (a.b.c...): a picture file needs 2\n";
    struct FileCase {
        const char* what;
        std::string name, text, err;  // err: stderr after the file's path
    };
    const FileCase files[] = {
        {"dotted key", "key.toml", dotted + " = 1\n", ":1" + deep},
        {"table header", "header.toml", "# a header\n[" + dotted + "]\n", ":2" + deep},
        {"array of tables", "tables.toml", "[[" + dotted + "]]\n", ":1" + deep},
        {"inside a picture", "picture.toml", "[[picture]]\n" + dotted + " = 1\n", ":2" + deep},
        {"three errors", "three.toml",
         "[[picture]]\nre_a = 9\nre_a_dir = 1\nim_a = 0\nim_a_dir = 1\nre_b = 0\nre_b_dir = 1\n"
         "im_b = 0\nedge = 1\niter_max = 10\niter_min = 0\nfilled = true\ncolour_step = 0\n"
         "\"\\u001b[2J\" = 1\n",
         ":2: picture 1: re_a = 9.0 is out of range: it must be a number from -8 to below 8 "
         "(times 4096 and rounded: -32768 to 32767)\n@:13: picture 1: colour_step = 0 is out of "
         "range: it must be an integer from 1 to 32767\n@:14: picture 1: unknown key "
         "\"\\x1B[2J\"\n"},
    };
    for (const FileCase& f : files) {
        const std::string path = scratch + "/" + f.name;
        std::ofstream(path) << f.text;
        // Every line of the message starts with the file's path.
        std::string err = path + f.err;
        for (std::size_t at = 0; (at = err.find("\n@", at)) != std::string::npos;) {
            err.replace(at + 1, 1, path);
        }
        for (const std::vector<std::string>& argv :
             {std::vector<std::string>{C3_CUBICBIN, "--pictures", path},
              std::vector<std::string>{C3_RENDERBIN, "--pictures", path, "--picture", "1",
                                       "--output", scratch + "/bild.png"}}) {
            SCOPED_TRACE(std::string(f.what) + ", " + argv[0]);
            child::Launch launch;
            launch.argv = argv;
            launch.unset = no_display;
            launch.dir = scratch;
            const child::Result r = child::run(launch, scratch);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.exit, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, err);
            EXPECT_FALSE(std::filesystem::exists(scratch + "/bild.png"));
        }
    }
    std::filesystem::remove_all(scratch);
}

#endif

}  // namespace
