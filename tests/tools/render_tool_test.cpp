// The render tool as a child process: the PNG it writes against the same
// pass of the picture cycle drawn here, how it replaces a file, how it fails,
// its exit codes and its statistics.
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/consts.h"
#include "common/state.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "params/presets.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "render/sweep.h"
#include "support/child.h"
#include "support/png_read.h"
#include "support/program.h"
#include "support/render_run.h"
#include "support/skip.h"

namespace {

namespace fs = std::filesystem;

// The same pass drawn in this process: screen, palette and counts.
struct Pass {
    std::vector<std::uint8_t> screen;
    std::vector<Rgb> colours;
    SweepStats st;
};

Pass pass(int n, int w, int h, bool erase, const std::vector<PictureParams>& pictures = {}) {
    reset_program();
    once_state.pictures = pictures;
    screen_custom(w, h);
    PROGINIT();
    run_state.PICNUM = static_cast<std::int16_t>(n);
    DrawingContext ctx;
    picture_pass(ctx);
    if (erase) {
        AXISERASE();
    }
    Pass result;
    const std::uint8_t* p = screen_pixels();
    result.screen.assign(p, p + static_cast<std::size_t>(w) * h);
    for (int i = 0; i < 16; ++i) {
        result.colours.push_back(screen_colour(i));
    }
    result.st = sweep_stats();
    PROGEXIT();
    return result;
}

// "name: value" lines.
std::map<std::string, std::string> lines(const std::string& text) {
    std::map<std::string, std::string> m;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) {
            m[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return m;
}

class RenderTool : public RenderRun {};

}  // namespace

// The PNG: indexed, 16 colours widened from 0 ... 63 as (v << 2) | (v >> 4),
// and the pixels of the pass drawn here, the bottom text row (the time line,
// in real time there) apart; with --erase that row is cleared too, so every
// pixel.
TEST_F(RenderTool, WritesThePictureAsAnIndexedPng) {
    struct ShotCase {
        int n, w, h;
        bool erase;
    };
    const ShotCase cases[] = {{1, 640, 480, false}, {4, 320, 200, true}, {7, 200, 90, false}};
    for (const ShotCase& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.n));
        std::vector<std::string> args = {
            "--picture", std::to_string(c.n),
            "--size",    std::to_string(c.w) + "x" + std::to_string(c.h),
            "--output",  "pic.png"};
        if (c.erase) {
            args.push_back("--erase");
        }
        const child::Result r = run(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        const PngImage result = read_png(child::slurp(dir + "/pic.png"));
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.color_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(result.w, static_cast<png_uint_32>(c.w));
        ASSERT_EQ(result.h, static_cast<png_uint_32>(c.h));
        const Pass want = pass(c.n, c.w, c.h, c.erase);
        ASSERT_EQ(result.palette.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            const Rgb& k = want.colours[static_cast<std::size_t>(i)];
            const png_color& got = result.palette[static_cast<std::size_t>(i)];
            EXPECT_EQ(got.red, (k.r << 2) | (k.r >> 4)) << "colour " << i;
            EXPECT_EQ(got.green, (k.g << 2) | (k.g >> 4)) << "colour " << i;
            EXPECT_EQ(got.blue, (k.b << 2) | (k.b >> 4)) << "colour " << i;
        }
        // The time line is written at (0, GETMAXY - 8).
        const std::size_t rows =
            c.erase ? static_cast<std::size_t>(c.h) : static_cast<std::size_t>(c.h - 9);
        const std::size_t n = rows * static_cast<std::size_t>(c.w);
        EXPECT_TRUE(std::equal(result.pix.begin(),
                               result.pix.begin() + static_cast<std::ptrdiff_t>(n),
                               want.screen.begin()))
            << "the pixels differ from the pass drawn here";
        // The time line is there, in the axis colour.
        if (!c.erase) {
            const auto bottom = result.pix.begin() + static_cast<std::ptrdiff_t>(n);
            EXPECT_NE(std::count(bottom, result.pix.end(), COLAXIS), 0);
        }
    }
}

TEST_F(RenderTool, ReplacesAnExistingFileAtOnce) {
    const std::string path = dir + "/pic.png";
    {
        std::ofstream old(path, std::ios::binary);
        old << "an older picture";
    }
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const child::Result r = run({"--picture", "6", "--size", "128x96", "--output", "pic.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(read_png(child::slurp(path)).ok);
    // A new file put in place by a rename, not the old one rewritten, and no
    // temporary file left beside it.
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(names(), std::vector<std::string>{"pic.png"});
}

// Ended by a signal while it writes, SIGKILL too, the tool leaves no
// temporary file behind, and the file it would have replaced as it was.
TEST_F(RenderTool, EndingSignalsLeaveNoTemporaryFile) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    const std::string path = dir + "/pic.png";
    std::ofstream(path) << "an older picture";
    // SIGQUIT dumps no core here.
    const rlimit no_core{0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        // A big picture takes a while to write; the signal comes as soon as
        // its file is made (an unnamed file is only opened). Should the
        // writing ever be done first, try again.
        bool during = false;
        for (int attempt = 0; attempt < 3 && !during; ++attempt) {
            const int watch = inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_OPEN), 0);
            child::Launch launch;
            launch.argv = {C3_RENDERBIN, "--picture", "4",      "--size",
                           "4096x4096",  "--output",  "pic.png"};
            launch.dir = dir;
            const pid_t pid = child::start(launch, scratch + "/out", scratch + "/err");
            ASSERT_GT(pid, 0);
            bool created = false;
            pollfd p{watch, POLLIN, 0};
            alignas(inotify_event) char events[4096];
            while (!created && poll(&p, 1, 60000) == 1) {
                const ssize_t got = read(watch, events, sizeof events);
                for (ssize_t at = 0; at < got;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                    created = created || (e->len > 0 && std::string(e->name) != "pic.png");
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                }
            }
            kill(pid, sig);
            bool timedout = false;
            const int exit = child::finish(pid, 60, timedout);
            close(watch);
            ASSERT_TRUE(created) << child::slurp(scratch + "/err");
            ASSERT_FALSE(timedout);
            during = exit == 128 + sig;
            if (!during) {
                ASSERT_EQ(exit, 0) << child::slurp(scratch + "/err");
                std::ofstream(path) << "an older picture";
            }
        }
        EXPECT_TRUE(during) << "the writing was always done before the signal came";
        EXPECT_EQ(names(), std::vector<std::string>{"pic.png"});
        EXPECT_EQ(child::slurp(path), "an older picture");
    }
    fs::remove_all(scratch);
}

// At a file-size limit (the shell's ulimit -f, where SIGXFSZ would end the
// tool) the write fails with a line that says so: exit code 1, the old file
// as it was and nothing else left.
TEST_F(RenderTool, AFileSizeLimitFailsCleanly) {
    const std::string path = dir + "/pic.png";
    std::ofstream(path) << "an older picture";
    child::Launch launch;
    launch.argv = {"/bin/sh",    "-c",        "ulimit -f 8 && exec \"$0\" \"$@\"",
                   C3_RENDERBIN, "--picture", "1",
                   "--size",     "1024x768",  "--output",
                   "pic.png"};
    launch.dir = dir;
    const child::Result r = child::run(launch, dir);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "cubic3d-render: cannot write pic.png: File too large\n");
    EXPECT_EQ(names(), std::vector<std::string>{"pic.png"});
    EXPECT_EQ(child::slurp(path), "an older picture");
}

// A missing folder is refused before anything is drawn, with exit code 2
// and one line, whatever the output: a PNG, a recording, a flight's GIF or
// its numbered PNG files.
TEST_F(RenderTool, AMissingDirectoryFailsAndCreatesNothing) {
    std::ofstream(dir + "/two.toml") << picture_file_text(std::span(kPresets).first(2));
    const std::vector<std::string> outputs[] = {
        {"--picture", "2", "--output", "nowhere/pic.png"},
        {"--picture", "2", "--record", "nowhere/pic.gif"},
        {"--pictures", "two.toml", "--flight", "--frames", "3", "--output", "nowhere/f.gif"},
        {"--pictures", "two.toml", "--flight", "--frames", "3", "--output", "nowhere/%d.png"},
    };
    for (std::vector<std::string> args : outputs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        args.insert(args.end(), {"--size", "64x64"});
        const child::Result r = run(args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        // One line that says what went wrong.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("cannot write nowhere/"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(": No such file or directory"), std::string::npos) << r.err;
        EXPECT_EQ(names(), std::vector<std::string>{"two.toml"});
    }
}

// Two outputs of one run at one path, by name, through a link or as
// standard output: refused with exit code 2 before anything is drawn, as
// the recording would be lost to the picture.
TEST_F(RenderTool, TwoOutputsAtOnePathAreRefused) {
    std::ofstream(dir + "/old") << "an old recording";
    fs::create_symlink("same", dir + "/link");
    fs::create_symlink("old", dir + "/old-link");
    fs::create_hard_link(dir + "/old", dir + "/hard");
    const std::vector<std::string> before = names();
    struct Case {
        std::string output, record;
    };
    const Case cases[] = {
        {"same", "same"},    {"./same", "same"}, {"link", "same"},
        {"old-link", "old"}, {"hard", "old"},    {"-", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output + " and " + c.record);
        child::Launch launch;
        launch.argv = {C3_RENDERBIN, "--picture", "1",        "--size", "64x64",
                       "--record",   c.record,    "--output", c.output};
        launch.dir = dir;
        // Standard output goes to the file, as the shell's > makes it (and
        // empties it, which no one can undo).
        launch.stdout_to = c.output == "-" ? dir + "/old" : "";
        const child::Result r = child::run(launch, dir);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.err, "cubic3d-render: --output " +
                             (c.output == "-" ? "- (standard output)" : c.output) +
                             " and --record " + c.record +
                             " are one file: the picture and its recording need a file each\n");
        EXPECT_EQ(names(), before);
        if (c.output != "-") {
            EXPECT_EQ(child::slurp(dir + "/old"), "an old recording");
        }
    }
    // Two files, the same picture: each is written.
    EXPECT_EQ(
        run({"--picture", "1", "--size", "64x64", "--record", "r.gif", "--output", "r.png"}).exit,
        0);
}

TEST_F(RenderTool, AFileThatCannotBeReplacedIsLeftAlone) {
    // The output is a directory: it is refused as such, before drawing.
    fs::create_directory(dir + "/pic.png");
    const child::Result r = run({"--picture", "2", "--size", "64x64", "--output", "pic.png"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, "cubic3d-render: cannot write pic.png: Is a directory\n");
    EXPECT_TRUE(fs::is_directory(dir + "/pic.png"));
    EXPECT_EQ(names(), std::vector<std::string>{"pic.png"});
}

TEST_F(RenderTool, BadArgumentsExitTwoWithTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--picture", "1"},
        {"--picture", "1", "--output", "pic.png", "--bogus"},
    };
    for (const std::vector<std::string>& args : cases) {
        const child::Result r = run(args);
        EXPECT_EQ(r.exit, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("cubic3d-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: cubic3d-render"), std::string::npos) << r.err;
        EXPECT_TRUE(names().empty());
    }
}

// A bad value gets one line that says what the option takes, and no usage:
// every --picture out of its range alike, of the built-in pictures or of a
// file's.
TEST_F(RenderTool, BadValuesExitTwoWithOneLine) {
    std::ofstream(dir + "/one.toml") << picture_file_text(std::vector<PictureParams>{kPresets[0]});
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--picture", "0", "--output", "pic.png"},
         "cubic3d-render: --picture must be a number from 1 to 7, not \"0\"\n"},
        {{"--picture", "8", "--output", "pic.png"},
         "cubic3d-render: --picture must be a number from 1 to 7, not \"8\"\n"},
        {{"--picture", "x", "--output", "pic.png"},
         "cubic3d-render: --picture must be a number from 1 to 7, not \"x\"\n"},
        {{"--pictures", "one.toml", "--picture", "2", "--output", "pic.png"},
         "cubic3d-render: --picture must be a number from 1 to 1 (the pictures in one.toml), "
         "not \"2\"\n"},
        {{"--pictures", "one.toml", "--picture", "0", "--output", "pic.png"},
         "cubic3d-render: --picture must be a number from 1 to 1 (the pictures in one.toml), "
         "not \"0\"\n"},
        {{"--pictures", "one.toml", "--picture", "x", "--output", "pic.png"},
         "cubic3d-render: --picture must be a number from 1 to 1 (the pictures in one.toml), "
         "not \"x\"\n"},
        {{"--picture", "1", "--size", "640x", "--output", "pic.png"},
         "cubic3d-render: --size must be WIDTHxHEIGHT, each 64 to 7680 pixels, not \"640x\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const child::Result r = run(c.args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"one.toml"});
}

TEST_F(RenderTool, HelpExitsZeroWithTheUsage) {
    const child::Result r = run({"--help"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.rfind("usage: cubic3d-render", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

// As a normal user (nobody, by setpriv, where the test runs as root): the
// super-user's file in a world-writable sticky directory, and a
// write-protected file of one's own, are refused and stay as they were.
TEST_F(RenderTool, RefusesToReplaceWhatTheUserMayNotWrite) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
        C3_SKIP("needs root and setpriv to run the tool as nobody");
    }
    const uid_t nobody = 65534;
    ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
    const std::string shared = dir + "/shared";
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string roots = shared + "/root.png";
    const std::string own = shared + "/own.png";
    for (const std::string& f : {roots, own}) {
        std::ofstream(f) << "old picture";
    }
    ASSERT_EQ(chmod(roots.c_str(), 0666), 0);
    ASSERT_EQ(chown(own.c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(own.c_str(), 0444), 0);
    const struct {
        std::string file;
        const char* why;
    } cases[] = {
        {roots, "another user's file, in a directory where only its owner may replace it"},
        {own, "write-protected, mode 0444"},
    };
    for (const auto& c : cases) {
        child::Launch launch;
        launch.argv = {"/usr/bin/setpriv",
                       "--reuid=65534",
                       "--regid=65534",
                       "--clear-groups",
                       C3_RENDERBIN,
                       "--picture",
                       "1",
                       "--size",
                       "64x64",
                       "--output",
                       c.file};
        launch.dir = shared;
        const child::Result r = child::run(launch, dir);
        EXPECT_EQ(r.exit, 1) << r.err;
        EXPECT_EQ(r.err, "cubic3d-render: cannot replace " + c.file + ": " + std::strerror(EACCES) +
                             " (" + c.why + ")\n");
        EXPECT_EQ(child::slurp(c.file), "old picture");
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(shared)) {
        left.push_back(e.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"own.png", "root.png"}));
}

TEST_F(RenderTool, VersionSaysTheLicence) {
    const child::Result r = run({"--version"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(
        r.out.rfind("cubic3d-render 1.0.0\nCopyright 2026 cubic3d developers\nMIT licence", 0), 0u)
        << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(names().empty());
}

TEST_F(RenderTool, StatsGiveTheCountsOfTheDrawing) {
    const child::Result r = run(
        {"--picture", "5", "--size", "320x200", "--stats", "--threads", "2", "--output", "p.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::map<std::string, std::string> m = lines(r.out);
    EXPECT_EQ(m.size(), 6u) << r.out;
    const Pass want = pass(5, 320, 200, false);
    EXPECT_EQ(m.at("samples"), std::to_string(want.st.samples));
    EXPECT_EQ(m.at("hidden"), std::to_string(want.st.hidden));
    EXPECT_EQ(m.at("tested"), std::to_string(want.st.tested));
    EXPECT_EQ(m.at("iterations"), std::to_string(want.st.iterations));
    EXPECT_EQ(m.at("plotted"), std::to_string(want.st.plotted));
    EXPECT_GE(std::stod(m.at("seconds")), 0.0);
    // In this order, one a line.
    EXPECT_EQ(r.out.rfind("samples: ", 0), 0u);
    EXPECT_NE(r.out.find("\nseconds: "), std::string::npos);
}

TEST_F(RenderTool, StandardOutputGetsThePngAndStandardErrorTheStats) {
    const child::Result r =
        run({"--picture", "3", "--size", "160x120", "--stats", "--output", "-"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const PngImage result = read_png(r.out);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.w, 160u);
    EXPECT_EQ(result.h, 120u);
    EXPECT_EQ(lines(r.err).size(), 6u) << r.err;
    EXPECT_TRUE(names().empty());
}

// --list-pictures prints the seven as a picture file, and the tool draws
// that file's pictures exactly as the built-in ones (with --erase, which
// clears the time line, the PNGs are the same bytes).
TEST_F(RenderTool, ListedPicturesDrawAsTheBuiltInOnes) {
    const child::Result list = run({"--list-pictures"});
    ASSERT_EQ(list.exit, 0) << list.err;
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(list.out, picture_file_text(kPresets));
    std::ofstream(dir + "/seven.toml") << list.out;
    for (const char* n : {"3", "4", "7"}) {
        SCOPED_TRACE(std::string("picture ") + n);
        const std::vector<std::string> common = {"--picture", n, "--size", "200x150", "--erase"};
        std::vector<std::string> own = common, builtin = common;
        own.insert(own.end(), {"--pictures", "seven.toml", "--output", "own.png"});
        builtin.insert(builtin.end(), {"--output", "builtin.png"});
        ASSERT_EQ(run(own).exit, 0);
        ASSERT_EQ(run(builtin).exit, 0);
        const std::string png = child::slurp(dir + "/own.png");
        EXPECT_TRUE(read_png(png).ok);
        EXPECT_EQ(png, child::slurp(dir + "/builtin.png"));
    }
    // --list-pictures goes alone.
    const child::Result both = run({"--list-pictures", "--picture", "1"});
    EXPECT_EQ(both.exit, 2);
    EXPECT_EQ(both.out, "");
}

// A picture of one's own, picture 2 of its file, drawn as the same pass of
// the picture cycle drawn here; a number beyond the file's pictures, or a
// bad file, is refused with exit code 2 before anything is written.
TEST_F(RenderTool, DrawsPictureNOfAFileAndRefusesWhatIsNotInIt) {
    PictureParams mine = kPresets[0];
    mine.XBEG_R = Units{-3072};
    mine.LEN_R = Units{6144};
    mine.ITERMAX = 30;
    mine.ITERMIN = 3;
    mine.COLSTEP = 2;
    mine.SLICES = "***-";
    mine.orbit = OrbitRule::PlusA;
    const std::vector<PictureParams> pictures = {kPresets[1], mine};
    std::ofstream(dir + "/mine.toml") << picture_file_text(pictures);
    const child::Result r = run({"--pictures", "mine.toml", "--picture", "2", "--size", "240x180",
                                 "--erase", "--output", "pic.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const PngImage result = read_png(child::slurp(dir + "/pic.png"));
    ASSERT_TRUE(result.ok);
    const Pass want = pass(2, 240, 180, true, pictures);
    EXPECT_EQ(result.pix, want.screen);
    EXPECT_GT(want.st.plotted, 1000u);
    fs::remove(dir + "/pic.png");

    std::ofstream(dir + "/bad.toml") << "[[picture]]\nre_a = 1\n";
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    const Refused cases[] = {
        {{"--pictures", "mine.toml", "--picture", "3", "--output", "pic.png"},
         "cubic3d-render: --picture must be a number from 1 to 2 (the pictures in mine.toml), not "
         "\"3\"\n"},
        {{"--pictures", "bad.toml", "--picture", "1", "--output", "pic.png"},
         "bad.toml:1: picture 1: re_a_dir, im_a, im_a_dir, re_b, re_b_dir, im_b, edge, "
         "iter_max, iter_min, filled and colour_step are missing\n"},
        {{"--pictures", "none.toml", "--picture", "1", "--output", "pic.png"},
         "none.toml: cannot open the picture file: No such file or directory\n"},
    };
    for (const Refused& c : cases) {
        const child::Result bad = run(c.args);
        EXPECT_EQ(bad.exit, 2);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err, c.message);
    }
    std::vector<std::string> left = names();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bad.toml", "mine.toml"}));
}

namespace {

// Deep views below the 16-bit floor (the corner of picture 5 near a =
// 0.70075 - 0.11947i, b = 0.02908): one of 32 bits with an edge of 2^-20,
// one of 64 bits with an edge of 2^-40, where orbits run long.
std::vector<PictureParams> deep_pictures() {
    PictureParams p32 = kPresets[4];
    p32.precision = 32;
    p32.XBEG_R = Units{188111651 - 128};
    p32.YBEG_R = Units{-32047104 - 128};
    p32.ZBEG_R = Units{7798784 + 128};
    p32.ZDIR = -1;
    p32.TBEG_R = Units{0};
    p32.LEN_R = Units{256};
    p32.ITERMAX = 1000;
    p32.ITERMIN = 300;
    p32.COLSTEP = 20;
    p32.FILLED = true;
    PictureParams p64 = p32;
    p64.precision = 64;
    p64.XBEG_R = Units{807910883184303337 - (1LL << 19)};
    p64.YBEG_R = Units{-137641263611510784 + (1LL << 19)};
    p64.YDIR = -1;
    p64.ZBEG_R = Units{33495522228568064 - (1LL << 19)};
    p64.ZDIR = 1;
    p64.LEN_R = Units{1LL << 20};
    p64.ITERMAX = 2000;
    p64.ITERMIN = 1900;
    return {p32, p64};
}

}  // namespace

// A picture file of a 32-bit and a 64-bit picture: the tool draws each
// exactly as the reference sweep (the portable orbit test at the
// picture's width, sample by sample) draws it, erased to the points,
// above the bottom text row.
TEST_F(RenderTool, DrawsPicturesAtEveryWidthAsTheReferenceSweep) {
    const std::vector<PictureParams> pictures = deep_pictures();
    std::ofstream(dir + "/deep.toml") << picture_file_text(pictures);
    for (const int n : {1, 2}) {
        SCOPED_TRACE("picture " + std::to_string(n));
        const child::Result r = run({"--pictures", "deep.toml", "--picture", std::to_string(n),
                                     "--size", "240x180", "--erase", "--output", "pic.png"});
        ASSERT_EQ(r.exit, 0) << r.err;
        const PngImage result = read_png(child::slurp(dir + "/pic.png"));
        ASSERT_TRUE(result.ok);
        const Picture pic =
            make_picture(pictures[static_cast<std::size_t>(n - 1)], screen_layout(239, 179));
        CanvasImage image(240, 180);
        const auto maps = std::make_unique<SweepBuffers>();
        const SweepStats st = draw_picture_by(reference_slice, pic, maps->on(image.canvas()));
        axis_erase(pic.layout, maps->AHIDE, image.canvas());
        // The time line is written over the points in the bottom text row,
        // and the erase keeps it where they are: the rows above it.
        const std::size_t above = std::size_t{240} * (180 - 9);
        EXPECT_TRUE(std::equal(image.pix.begin(), image.pix.begin() + above, result.pix.begin()));
        EXPECT_GT(st.plotted, 1000u);
    }
}

// The tool's clock: the real time of day while headless_real_clock is on, the
// virtual noon of a fresh headless machine again after headless_reset.
TEST(HeadlessRealClock, GettimeReadsTheRealTimeOfDay) {
    headless_reset();
    headless_real_clock(true);
    std::uint16_t h = 0, m = 0, s = 0, c = 0;
    // The same clock as GETTIME: time() may read a coarser clock that lags
    // behind by a tick and so be a second behind at the second reading.
    timespec ts0{}, ts1{};
    clock_gettime(CLOCK_REALTIME, &ts0);
    GETTIME(h, m, s, c);
    clock_gettime(CLOCK_REALTIME, &ts1);
    const std::time_t t0 = ts0.tv_sec;
    const std::time_t t1 = ts1.tv_sec;
    std::tm a{}, b{};
    localtime_r(&t0, &a);
    localtime_r(&t1, &b);
    const int got = (h * 60 + m) * 60 + s;
    const int lo = (a.tm_hour * 60 + a.tm_min) * 60 + a.tm_sec;
    const int hi = (b.tm_hour * 60 + b.tm_min) * 60 + b.tm_sec;
    // Across midnight the second reading is the smaller one.
    EXPECT_TRUE((got >= lo && got <= hi) || (hi < lo && (got >= lo || got <= hi)))
        << h << ":" << m << ":" << s;
    headless_reset();
    GETTIME(h, m, s, c);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 0);
}
