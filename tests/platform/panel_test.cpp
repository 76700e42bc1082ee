#include "platform/panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "platform/graph.h"
#include "platform/screen.h"
#include "support/program.h"
#include "support/screen.h"

namespace {

// The panel is as high as the picture is shown, square, and only while
// it is open and graphics are on.
TEST(Panel, IsASquareAsHighAsTheShownPicture) {
    open_graph(640, 480);
    EXPECT_EQ(panel_side(), 0);
    panel_open(true);
    EXPECT_TRUE(panel_is_open());
    EXPECT_EQ(panel_side(), 480);
    CLOSEGRAPH();
    EXPECT_EQ(panel_side(), 0);
    // 640 x 350 is shown at 4:3, 640 x 480.
    screen_custom(0, 0);
    setenv("CUBIC3D_ADAPTER", "ega", 1);
    std::int16_t driver = 0, mode = 0;
    DETECTGRAPH(driver, mode);
    INITGRAPH(driver, mode, "");
    unsetenv("CUBIC3D_ADAPTER");
    ASSERT_EQ(screen_height(), 350);
    EXPECT_EQ(panel_side(), 480);
    CLOSEGRAPH();
    reset_program();
    EXPECT_FALSE(panel_is_open());
}

// What the back ends show: the image last given, anew at every change,
// and none once the panel closes.
TEST(Panel, KeepsItsImageUntilItCloses) {
    reset_program();
    const std::uint64_t v0 = panel_version();
    panel_open(true);
    EXPECT_GT(panel_version(), v0);
    const std::uint64_t v1 = panel_version();
    panel_open(true);
    EXPECT_EQ(panel_version(), v1) << "no change";
    PanelImage img(3, 2);
    img.pix = {0, 1, 15, 16, 17, 6};
    panel_show(img);
    EXPECT_GT(panel_version(), v1);
    EXPECT_EQ(panel_image(), img);
    panel_open(false);
    EXPECT_EQ(panel_image(), PanelImage());
}

// The orbits' colours are none of the screen's.
TEST(Panel, HasTwoColoursOfItsOwn) {
    open_graph(640, 480);
    for (int i = 0; i < 16; ++i) {
        const Rgb c = screen_colour(i);
        const Rgb p = panel_colour(i);
        EXPECT_EQ(std::tuple(p.r, p.g, p.b), std::tuple(c.r, c.g, c.b));
        for (const std::uint8_t own : {kPanelMinusA, kPanelPlusA}) {
            const Rgb o = panel_colour(own);
            EXPECT_NE(std::tuple(o.r, o.g, o.b), std::tuple(c.r, c.g, c.b)) << i;
        }
    }
    const Rgb a = panel_colour(kPanelMinusA);
    const Rgb b = panel_colour(kPanelPlusA);
    EXPECT_NE(std::tuple(a.r, a.g, a.b), std::tuple(b.r, b.g, b.b));
}

}  // namespace
