// The render tool's progress line for one picture: a drawing of more than a
// second on a terminal shows how many of its slices are done, on one line
// rewritten in place and wiped at the end (render_flight_test.cpp has the
// flight's).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/child.h"
#include "support/render_run.h"

class RenderProgress : public RenderRun {};

// examples/deep_band.toml with three times its limit: some three seconds
// on one thread at 640 x 480, over eight billion orbit steps.
constexpr const char* kHeavy = R"([[picture]]
re_a = -0.5
re_a_dir = 1
im_a = -0.5
im_a_dir = 1
re_b = -0.5
re_b_dir = 1
im_b = 0.0
edge = 1.0
iter_max = 1200
iter_min = 30
filled = false
colour_step = 10
)";

TEST_F(RenderProgress, OnePictureCountsItsSlicesOnATerminal) {
    const std::string script = child::on_path("script");
    ASSERT_FALSE(script.empty()) << "script (bsdutils) is missing";
    std::ofstream(dir + "/heavy.toml") << kHeavy;
    const std::string command = std::string(C3_RENDERBIN) +
                                " --pictures heavy.toml --picture 1 --size 640x480"
                                " --threads 1 --output heavy.png";
    child::Launch launch;
    // script gives the tool a terminal and copies what it shows.
    launch.argv = {script, "-qec", command, "/dev/null"};
    launch.dir = dir;
    launch.seconds = 900;  // a few seconds, far more under the sanitizers
    const child::Result r = child::run(launch, dir);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("\r\033[Kslice ")) << r.out;
    EXPECT_NE(r.out.find(" of 238, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" left\r\033[K"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\r\033[K")) << r.out;
    EXPECT_EQ(r.out.find('\n'), std::string::npos) << r.out;
}
