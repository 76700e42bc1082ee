// The render tool's flights as child processes: every frame against a
// single picture drawn from the frames' picture file, the frames of a
// shared-out run (GNU parallel) against one whole run, the GIF against the
// PNG frames, and what a bad flight is told.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/render_run.h"

namespace {

namespace fs = std::filesystem;

class RenderFlight : public RenderRun {
  protected:
    void SetUp() override {
        RenderRun::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The seven built-in pictures as the flight's picture file.
        const child::Result r = run({"--list-pictures"});
        ASSERT_EQ(r.exit, 0) << r.err;
        std::ofstream(dir + "/seven.toml") << r.out;
    }

    // The flight through the seven pictures in n frames at 320 x 240.
    std::vector<std::string> flight(int n, std::vector<std::string> more) {
        std::vector<std::string> args = {"--pictures", "seven.toml", "--flight",       "--size",
                                         "320x240",    "--frames",   std::to_string(n)};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

}  // namespace

// Frame f is the picture f + 1 of the picture file that --list-frames
// writes: three frames drawn alone from it are the same files. With
// --erase the time line goes too, so that the files are equal byte for
// byte whatever the single pictures' time lines read.
TEST_F(RenderFlight, EveryFrameIsThePictureThatItInterpolates) {
    const child::Result list = run(flight(13, {"--list-frames"}));
    ASSERT_EQ(list.exit, 0) << list.err;
    std::ofstream(dir + "/frames.toml") << list.out;
    fs::create_directory(dir + "/f");
    const child::Result r = run(flight(13, {"--erase", "--output", "f/%03d.png"}));
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(names("f").size(), 13u);
    for (const int f : {1, 6, 11}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const std::string single = "single" + std::to_string(f) + ".png";
        const child::Result s =
            run({"--pictures", "frames.toml", "--picture", std::to_string(f + 1), "--size",
                 "320x240", "--erase", "--output", single});
        ASSERT_EQ(s.exit, 0) << s.err;
        char name[16];
        std::snprintf(name, sizeof name, "f/%03d.png", f);
        EXPECT_EQ(child::slurp(dir + "/" + single), child::slurp(dir + "/" + name));
    }
    // Frame 0 is picture 1 and the last frame picture 7.
    const child::Result p7 =
        run({"--picture", "7", "--size", "320x240", "--erase", "--output", "p7.png"});
    ASSERT_EQ(p7.exit, 0) << p7.err;
    EXPECT_EQ(child::slurp(dir + "/p7.png"), child::slurp(dir + "/f/012.png"));
}

// The flight through the seven pictures never leaves them: with the grid
// and texts erased, every one of 100 frames still shows points, also
// between pictures that run an axis opposite ways (1 to 2, 2 to 3).
TEST_F(RenderFlight, NoFrameThroughTheSevenPicturesIsEmpty) {
    fs::create_directory(dir + "/f");
    const child::Result r = run({"--pictures", "seven.toml", "--flight", "--size", "160x120",
                                 "--frames", "100", "--erase", "--output", "f/%03d.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<int> empty;
    for (int f = 0; f < 100; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "f/%03d.png", f);
        const PngImage png = read_png(child::slurp(dir + "/" + name));
        ASSERT_TRUE(png.ok) << name;
        if (std::all_of(png.pix.begin(), png.pix.end(), [](std::uint8_t c) { return c == 0; })) {
            empty.push_back(f);
        }
    }
    EXPECT_EQ(empty, std::vector<int>{});
}

// The GIF of a flight plays the frames that the PNG files hold, 25 a second
// by default, looping.
TEST_F(RenderFlight, TheGifPlaysThePngFrames) {
    fs::create_directory(dir + "/f");
    ASSERT_EQ(run(flight(9, {"--output", "f/%d.png"})).exit, 0);
    const child::Result r = run(flight(9, {"--output", "flight.gif"}));
    ASSERT_EQ(r.exit, 0) << r.err;
    const GifPlayed gif = gif_play(dir + "/flight.gif");
    ASSERT_TRUE(gif.read);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.screens.size(), 9u);
    EXPECT_EQ(gif.delays, std::vector<int>(9, 4));
    for (int f = 0; f < 9; ++f) {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> png =
            png_indices(dir + "/f/" + std::to_string(f) + ".png", w, h);
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 240);
        EXPECT_EQ(gif.screens[static_cast<std::size_t>(f)], png) << "frame " << f;
    }
}

// Four jobs of GNU parallel, each drawing a quarter of the frames, make the
// same files as one whole run, byte for byte.
TEST_F(RenderFlight, FramesSharedOutByGnuParallelAreThoseOfOneRun) {
    const std::string parallel = child::on_path("parallel");
    ASSERT_FALSE(parallel.empty()) << "GNU parallel is missing: scripts/deps.sh installs it";
    fs::create_directory(dir + "/whole");
    fs::create_directory(dir + "/shared");
    ASSERT_EQ(run(flight(14, {"--output", "whole/%05d.png"})).exit, 0);
    child::Launch launch;
    launch.argv = {
        parallel,     "--will-cite", "-j4",      "--halt",   "now,fail=1",      C3_RENDERBIN,
        "--pictures", "seven.toml",  "--flight", "--size",   "320x240",         "--frames",
        "{}",         "--of",        "14",       "--output", "shared/%05d.png", ":::",
        "0-3",        "4-7",         "8-10",     "11-13"};
    launch.dir = dir;
    launch.seconds = 120;
    const child::Result r = child::run(launch, dir);
    ASSERT_EQ(r.exit, 0) << r.err;
    ASSERT_EQ(names("shared"), names("whole"));
    ASSERT_EQ(names("whole").size(), 14u);
    for (const std::string& name : names("whole")) {
        EXPECT_EQ(child::slurp(dir + "/shared/" + name), child::slurp(dir + "/whole/" + name))
            << name;
    }
}

// A bad flight or recording is told why in one line, ends with exit code
// 2, and writes nothing.
TEST_F(RenderFlight, BadFlightsAndRecordingsWriteNothing) {
    // Re b up to 3.5 under the rule Im b = 2 Re b, then up to 7 without it:
    // the rule holds until the second picture, and Im b passes 8 before.
    std::ofstream(dir + "/far.toml") << "[[picture]]\nre_a = -1.0\nre_a_dir = 1\nim_a = 0.0\n"
                                        "im_a_dir = 1\nre_b = 1.0\nre_b_dir = 1\nim_b = 0.0\n"
                                        "edge = 2.5\niter_max = 5\niter_min = 0\nfilled = true\n"
                                        "colour_step = 1\nim_b_twice_re_b = true\n"
                                        "[[picture]]\nre_a = -1.0\nre_a_dir = 1\nim_a = 0.0\n"
                                        "im_a_dir = 1\nre_b = 4.5\nre_b_dir = 1\nim_b = 0.0\n"
                                        "edge = 2.5\niter_max = 5\niter_min = 0\nfilled = true\n"
                                        "colour_step = 1\n";
    fs::create_directory(dir + "/full");
    std::ofstream(dir + "/full/keep.png") << "kept";
    const std::vector<std::string> before = names();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {flight(13, {"--output", "nowhere/f.gif"}),
         "cannot write nowhere/f.gif: No such file or directory"},
        {flight(13, {"--output", "nowhere/%03d.png"}),
         "cannot write nowhere/000.png: No such file or directory"},
        {flight(13, {"--output", "full"}), "has no number field"},
        {flight(13, {"--output", "full/f.png"}),
         "\"full/f.png\" has no number field: frames need one, as in frames/%05d.png"},
        {flight(13, {"--output", "%d-%d.png"}), "has more than one number field"},
        {flight(13, {"--output", "%s.png"}), "must be %d, %Nd or %0Nd"},
        {flight(13, {"--output", "-"}), "must be a file, not standard output"},
        {{"--pictures", "seven.toml", "--flight", "--frames", "5-20", "--of", "13", "--output",
          "f.gif"},
         "--frames 5-20 lies outside the flight: its frames are 0 to 12"},
        {{"--pictures", "seven.toml", "--flight", "--frames", "9-2", "--of", "13", "--output",
          "f.gif"},
         "--frames 9-2 is reversed"},
        {{"--pictures", "seven.toml", "--flight", "--frames", "0-2", "--output", "f.gif"},
         "--frames A-B needs --of N"},
        {{"--pictures", "seven.toml", "--flight", "--frames", "1", "--output", "f.gif"},
         "a flight through 7 pictures needs at least 2 frames"},
        {{"--pictures", "far.toml", "--flight", "--frames", "5", "--output", "f.gif"},
         "frame 1 of the flight leaves the 16-bit range: Im b (twice Re b) reaches"},
        {{"--flight", "--frames", "5", "--output", "f.gif"}, "--flight needs --pictures FILE"},
        {{"--picture", "1", "--record", "nowhere/r.gif"},
         "cannot write nowhere/r.gif: No such file or directory"},
        {{"--picture", "1", "--record", "full"}, "cannot write full: Is a directory"},
        {{"--picture", "1", "--record", "r.gif", "--flight"}, "--record records one picture"},
        {{"--picture", "1", "--output", "p.png", "--every", "3"}, "--every goes with --record"},
        {{"--picture", "1", "--output", "p.png", "--frames", "3"}, "--frames goes with --flight"},
    };
    for (const Case& c : cases) {
        const std::string line = ::testing::PrintToString(c.args);
        const child::Result r = run(c.args);
        EXPECT_EQ(r.exit, 2) << line;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << line << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("cubic3d-render: ", 0), 0u) << line << "\n" << r.err;
        EXPECT_EQ(r.out, "") << line;
        EXPECT_EQ(names(), before) << line;
        EXPECT_EQ(names("full"), std::vector<std::string>{"keep.png"}) << line;
    }
}

// A flight ended by a signal leaves the frames it finished whole and no
// file half-written; a GIF, written whole or not at all, is not there.
TEST_F(RenderFlight, ASignalLeavesFinishedFramesWholeAndNothingElse) {
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    fs::create_directory(dir + "/f");
    for (const std::string out : {"f/%04d.png", "flight.gif"}) {
        SCOPED_TRACE(out);
        child::Launch launch;
        launch.argv = {C3_RENDERBIN, "--pictures", "seven.toml", "--flight", "--size",   "1024x768",
                       "--frames",   "400",        "--threads",  "2",        "--output", out};
        launch.dir = dir;
        const pid_t pid = child::start(launch, scratch + "/out", scratch + "/err");
        ASSERT_GT(pid, 0);
        // Until two frames are done; for the GIF, until its file is open (an
        // unnamed file in the folder, or a temporary name) and a little after.
        const bool gif = out.ends_with(".gif");
        const auto started = [&] {
            if (!gif) {
                const std::vector<std::string> done = names("f");
                return std::count_if(done.begin(), done.end(),
                                     [](const std::string& n) { return !n.starts_with("."); }) >= 2;
            }
            const std::vector<std::string> now = names();
            std::error_code e;
            for (const auto& fd :
                 fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", e)) {
                if (fs::read_symlink(fd.path(), e).string().starts_with(dir + "/#")) {
                    return true;
                }
            }
            return std::any_of(now.begin(), now.end(),
                               [](const std::string& n) { return n.starts_with(".c3-"); });
        };
        for (int i = 0; i < 3000 && !started(); ++i) {
            usleep(20000);
        }
        usleep(gif ? 200000 : 0);
        kill(pid, SIGTERM);
        bool timedout = false;
        const int exit = child::finish(pid, 60, timedout);
        ASSERT_FALSE(timedout);
        EXPECT_EQ(exit, 128 + SIGTERM) << child::slurp(scratch + "/err");
    }
    const std::vector<std::string> frames = names("f");
    EXPECT_GE(frames.size(), 2u);
    for (const std::string& name : frames) {
        int w = 0, h = 0;
        EXPECT_EQ(name.size(), 8u) << name;  // NNNN.png, no temporary file
        EXPECT_EQ(png_indices(dir + "/f/" + name, w, h).size(), 1024u * 768u) << name;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"f", "seven.toml"}));
    fs::remove_all(scratch);
}

// On a terminal a run of more than a second shows how far it has come, on
// one line rewritten in place and wiped at the end; --quiet shows nothing,
// and so does a run whose standard error is no terminal (the other tests
// see an empty standard error).
TEST_F(RenderFlight, ProgressShowsOnATerminalOnly) {
    const std::string script = child::on_path("script");
    ASSERT_FALSE(script.empty()) << "script (bsdutils) is missing";
    const std::string command = std::string(C3_RENDERBIN) +
                                " --pictures seven.toml --flight --frames 60 --size 1024x768"
                                " --threads 1 --output flight.gif";
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "progress");
        child::Launch launch;
        // script gives the tool a terminal and copies what it shows.
        launch.argv = {script, "-qec", command + (quiet ? " --quiet" : ""), "/dev/null"};
        launch.dir = dir;
        launch.seconds = 600;  // a few seconds, far more under the sanitizers
        const child::Result r = child::run(launch, dir);
        ASSERT_EQ(r.exit, 0) << r.err;
        if (quiet) {
            EXPECT_EQ(r.out, "");
            continue;
        }
        EXPECT_TRUE(r.out.starts_with("\r\033[Kframe ")) << r.out;
        EXPECT_NE(r.out.find(" of 60, "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" left\r\033[K"), std::string::npos) << r.out;
        EXPECT_TRUE(r.out.ends_with("\r\033[K")) << r.out;
        EXPECT_EQ(r.out.find('\n'), std::string::npos) << r.out;
    }
}
