// The render tool's Julia panels as a child process: the PNG against the
// portable panel drawn here, a sample given by its indices as by its
// numbers, the counts of --stats, and what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/units.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/panel.h"
#include "support/child.h"
#include "support/png_read.h"
#include "support/render_run.h"
#include "volume/julia.h"

namespace {

class RenderJulia : public RenderRun {};

}  // namespace

// Picture 5's rule, a = 0.735 - 0.135i, b = 0.035, on a panel wider than
// high: the portable panel, in the screen's colours and the orbits' own.
TEST_F(RenderJulia, IsThePortablePanel) {
    const child::Result r = run({"--picture", "5", "--julia", "0.735,-0.135,0.035,0", "--size",
                                 "300x200", "--threads", "3", "--output", "j.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const PngImage got = read_png(child::slurp(dir + "/j.png"));
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.w, 300u);
    ASSERT_EQ(got.h, 200u);
    EXPECT_EQ(got.depth, 8);
    const JuliaRule rule = julia_rule(preset(5));
    const JuliaSample s{units_of_decimal("0.735", 16).units, units_of_decimal("-0.135", 16).units,
                        units_of_decimal("0.035", 16).units, 0};
    const PanelImage want = julia_panel_portable(rule, s, julia_region_default(16), 300, 200);
    EXPECT_TRUE(got.pix == want.pix);
    // The palette: the picture's colours, as the tool's picture has them,
    // and the orbits' two.
    ASSERT_EQ(run({"--picture", "5", "--output", "p.png"}).exit, 0);
    const PngImage picture = read_png(child::slurp(dir + "/p.png"));
    ASSERT_EQ(got.palette.size(), static_cast<std::size_t>(kPanelColours));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(got.palette[i].red, picture.palette[i].red) << i;
        EXPECT_EQ(got.palette[i].blue, picture.palette[i].blue) << i;
    }
    EXPECT_EQ(got.palette[kPanelMinusA].red, 255);
    EXPECT_EQ(got.palette[kPanelMinusA].blue, 0);
    EXPECT_EQ(got.palette[kPanelPlusA].red, 0);
    EXPECT_EQ(got.palette[kPanelPlusA].green, 255);
}

// Sample (10, 20, 30) of picture 1 at 640 x 480 is a = -4690 - 4260i, b =
// 3830 (in units): the same panel as those numbers, and the counts of the
// panel and of both critical orbits on standard error beside the PNG on
// standard output.
TEST_F(RenderJulia, TakesASampleByItsIndices) {
    const child::Result by_index = run(
        {"--picture", "1", "--julia", "10,20,30", "--size", "640x480", "--stats", "--output", "-"});
    ASSERT_EQ(by_index.exit, 0) << by_index.err;
    const child::Result by_value =
        run({"--picture", "1", "--julia",
             decimal_of_units(-4690, 16) + "," + decimal_of_units(-4260, 16) + "," +
                 decimal_of_units(3830, 16) + ",0",
             "--output", "v.png"});
    ASSERT_EQ(by_value.exit, 0) << by_value.err;
    const PngImage a = read_png(by_index.out);
    const PngImage b = read_png(child::slurp(dir + "/v.png"));
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_TRUE(a.pix == b.pix);
    const JuliaRule rule = julia_rule(preset(1));
    const JuliaSample s{-4690, -4260, 3830, 0};
    const std::string counts =
        "points: 307200\n"
        "iterations: ";
    EXPECT_EQ(by_index.err.rfind(counts, 0), 0u) << by_index.err;
    EXPECT_NE(by_index.err.find(
                  "\nminus_a: " + std::to_string(julia_orbit(rule, s, OrbitRule::MinusA).count) +
                  "\nplus_a: " + std::to_string(julia_orbit(rule, s, OrbitRule::PlusA).count) +
                  "\nseconds: "),
              std::string::npos)
        << by_index.err;
}

// A sample beyond the picture's cube at the size is refused before
// anything is written; so is a bad sample.
TEST_F(RenderJulia, RefusesASampleBeyondTheCube) {
    const child::Result r = run({"--picture", "2", "--julia", "0,238,0", "--output", "j.png"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err,
              "cubic3d-render: --julia 0,238,0 lies outside the cube of picture 2 at 640x480: its "
              "samples are 0 to 237 on each axis\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/j.png"));
    // At 1024 x 768 the cube has 256.
    EXPECT_EQ(
        run({"--picture", "2", "--julia", "0,255,0", "--size", "1024x768", "--output", "j.png"})
            .exit,
        0);
    const child::Result bad = run({"--picture", "2", "--julia", "0,0,9,0", "--output", "k.png"});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE(bad.err.find("--julia must be"), std::string::npos) << bad.err;
}
