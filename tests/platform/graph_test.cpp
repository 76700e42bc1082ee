/*
 * Drives the graphics calls on the headless back end and checks what they leave through the screen
 * queries. The fixture clears CUBIC3D_ADAPTER and resets the machine before a test. A test then
 * usually opens a mode with the fixture's open, which calls INITGRAPH and at once consumes
 * GRAPHRESULT, and reads back size, colours and pixels. The emulated adapter, a custom size, the
 * display setting and the pending result are state shared by these calls, so several tests depend
 * on the order in which they are set and reset.
 */
#include "platform/graph.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphfixture.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/program_end.h"

namespace {

// Compares the components one by one. A mismatch reports no colour values, so callers in a loop
// stream the index to show which entry failed.
bool same_colour(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// One adapter name with the mode expected from it. A null env leaves the variable unset while ""
// sets it to an empty text; the table wants VGA for both. The sizes are in pixels, so the highest
// coordinate is one less.
struct AdapterCase {
    const char* env;  // nullptr: unset
    std::int16_t driver, mode;
    int w, h;
    std::int16_t maxcolor;
    bool nonsquare;
};

}  // namespace

// Feeds the detected driver and mode straight into INITGRAPH, as a program would, so the test
// covers the pair of calls and not just detection.
TEST_F(GraphTest, AdapterEmulationReportsAndOpensEachMode) {
    const AdapterCase cases[] = {
        {nullptr, VGA, VGAHI, 640, 480, 15, false},        {"", VGA, VGAHI, 640, 480, 15, false},
        {"vga", VGA, VGAHI, 640, 480, 15, false},          {"VGA", VGA, VGAHI, 640, 480, 15, false},
        {"ega", EGA, EGAHI, 640, 350, 15, true},           {"cga", CGA, CGAHI, 640, 200, 1, true},
        {"herc", HERCMONO, HERCMONOHI, 720, 348, 1, true},
    };
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE(c.env == nullptr ? "(unset)" : c.env);
        headless_reset();
        if (c.env == nullptr) {
            unsetenv("CUBIC3D_ADAPTER");
        } else {
            // The last argument lets the value replace the one left by the case before; with 0 the
            // first name set would stay for the rest of the loop.
            setenv("CUBIC3D_ADAPTER", c.env, 1);
        }
        // Starting from -1 shows that DETECTGRAPH fills in both variables, since no case expects
        // that value.
        std::int16_t driver = -1, mode = -1;
        DETECTGRAPH(driver, mode);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(open(driver, mode), GROK);
        EXPECT_TRUE(headless_graph_open());
        EXPECT_EQ(screen_width(), c.w);
        EXPECT_EQ(screen_height(), c.h);
        // The last column, not the width: 640 pixels give 639.
        EXPECT_EQ(GETMAXX(), c.w - 1);
        EXPECT_EQ(GETMAXY(), c.h - 1);
        EXPECT_EQ(get_max_colour(), c.maxcolor);
        EXPECT_EQ(screen_nonsquare(), c.nonsquare);
        CLOSEGRAPH();
    }
}

// In this mode the shown colour depends on the index alone, and palette calls must not alter it.
TEST_F(GraphTest, CgaLowResolutionModeHasFourFixedColours) {
    ASSERT_EQ(open(CGA, CGAC0), GROK);
    EXPECT_EQ(screen_width(), 320);
    EXPECT_EQ(screen_height(), 200);
    EXPECT_EQ(get_max_colour(), 3);
    EXPECT_TRUE(screen_nonsquare());
    // Every non-zero index stays visible: 1 + (i - 1) mod 3 of green, red, brown.
    const Rgb fixed[4] = {{0, 0, 0}, {0, 42, 0}, {42, 0, 0}, {42, 21, 0}};
    for (int i = 0; i < 16; ++i) {
        // For example index 4 gives 1 + 3 % 3 = 1, green again, and index 15 gives 1 + 14 % 3 = 3,
        // brown.
        const Rgb want = i == 0 ? fixed[0] : fixed[1 + (i - 1) % 3];
        EXPECT_TRUE(same_colour(screen_colour(i), want)) << i;
    }
    // Both calls would change what indices 1 and 2 show in a VGA mode; here green and red have to
    // remain.
    SETRGBPALETTE(1, 63, 63, 63);
    SETPALETTE(2, 5);
    EXPECT_TRUE(same_colour(screen_colour(1), fixed[1]));
    EXPECT_TRUE(same_colour(screen_colour(2), fixed[2]));
    // The framebuffer keeps the index as drawn.
    PUTPIXEL(3, 4, 10);
    // Index 10 is above the highest colour 3 and is shown as green, yet reading the pixel gives
    // 10: the reduction happens in screen_colour, not when drawing.
    EXPECT_EQ(screen_pixel(3, 4), 10);
}

TEST_F(GraphTest, TwoColourModesShowEveryNonZeroIndexWhite) {
    for (const auto& [driver, mode] : {std::pair{CGA, CGAHI}, std::pair{HERCMONO, HERCMONOHI}}) {
        // The loop has no CLOSEGRAPH, so this reset is what closes the CGA mode before the
        // Hercules one opens.
        headless_reset();
        ASSERT_EQ(open(driver, mode), GROK);
        EXPECT_TRUE(same_colour(screen_colour(0), {0, 0, 0}));
        // A dark grey for index 7, which the loop below still expects to be white.
        SETRGBPALETTE(7, 10, 10, 10);
        for (int i = 1; i < 16; ++i) {
            EXPECT_TRUE(same_colour(screen_colour(i), {63, 63, 63})) << driver << " " << i;
        }
        EXPECT_EQ(get_max_colour(), 1);
    }
}

// Checks the same failure twice: as the end of a real process and as the result of a headless run.
TEST_F(GraphTest, UnknownAdapterNameEndsWithCodeTwo) {
    setenv("CUBIC3D_ADAPTER", "svga", 1);
    const auto detect = [] {
        std::int16_t driver = 0, mode = 0;
        DETECTGRAPH(driver, mode);
    };
    // The death test runs in a child process, so the exit does not end the test program. It
    // matches both the exit code and the message on stderr.
    EXPECT_EXIT(end_as_program(detect), ::testing::ExitedWithCode(2),
                "CUBIC3D_ADAPTER must be vga, ega, cga or herc");
    // Here the halt unwinds to headless_run in this process, which makes it possible to check
    // afterwards that no graphics were left open.
    EXPECT_EQ(headless_run([] {
                  std::int16_t driver = 0, mode = 0;
                  DETECTGRAPH(driver, mode);
                  return 0;
              }),
              2);
    EXPECT_FALSE(headless_graph_open());
}

// A custom size takes precedence over the adapter variable: with herc set, detection still answers
// VGA.
TEST_F(GraphTest, CustomScreenIsVgaWithItsSizeAndSquarePixels) {
    setenv("CUBIC3D_ADAPTER", "herc", 1);
    screen_custom(1024, 768);
    std::int16_t driver = 0, mode = 0;
    DETECTGRAPH(driver, mode);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    ASSERT_EQ(open(driver, mode), GROK);
    EXPECT_EQ(GETMAXX(), 1023);
    EXPECT_EQ(GETMAXY(), 767);
    EXPECT_EQ(get_max_colour(), 15);
    EXPECT_FALSE(screen_nonsquare());
    CLOSEGRAPH();
    // The unusable width is reported by INITGRAPH as an invalid mode, and the screen stays closed.
    screen_custom(40000, 10);
    EXPECT_EQ(open(VGA, VGAHI), GRINVALIDMODE);
    EXPECT_FALSE(headless_graph_open());
    // A size of 0 x 0 withdraws the custom screen, so detection goes back to the variable, which
    // is still herc.
    screen_custom(0, 0);
    DETECTGRAPH(driver, mode);
    EXPECT_EQ(driver, HERCMONO);
}

TEST_F(GraphTest, DefaultPaletteAndDrawingColourAfterInit) {
    ASSERT_EQ(open(VGA, VGAHI), GROK);
    // Components run from 0 to 63. Entry 6 is brown, with half the green of a plain dark yellow.
    const Rgb pc[16] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(same_colour(screen_colour(i), pc[i])) << i;
    }
    // A line from a point to itself is one pixel. Since lit counts the whole screen, this also
    // shows that it starts out empty.
    LINE(0, 0, 0, 0);
    EXPECT_EQ(screen_pixel(0, 0), 15);  // the drawing colour is get_max_colour
    EXPECT_EQ(lit(), 1);
}

// Colours are looked up in two steps: an index selects a table entry, and the entry holds the
// components. SETPALETTE changes the first step, SETRGBPALETTE the second.
TEST_F(GraphTest, PaletteMapsIndicesToTableEntries) {
    ASSERT_EQ(open(VGA, VGAHI), GROK);
    const std::uint64_t v0 = screen_version();
    SETRGBPALETTE(3, 1, 2, 3);
    EXPECT_TRUE(same_colour(screen_colour(3), {1, 2, 3}));
    EXPECT_GT(screen_version(), v0);
    SETPALETTE(5, 3);  // index 5 shows entry 3
    EXPECT_TRUE(same_colour(screen_colour(5), {1, 2, 3}));
    // Index 5 refers to entry 3 and holds no copy of its colour, so a later change of the entry
    // shows through it.
    SETRGBPALETTE(3, 60, 0, 0);
    EXPECT_TRUE(same_colour(screen_colour(5), {60, 0, 0}));
    // Components keep their low six bits; entries and indices out of range are ignored.
    SETRGBPALETTE(4, 64 + 7, -1, 63);
    // 71 is 64 + 7 and keeps 7; the low six bits of -1 are all set, which gives 63.
    EXPECT_TRUE(same_colour(screen_colour(4), {7, 63, 63}));
    SETRGBPALETTE(16, 1, 1, 1);
    SETRGBPALETTE(-1, 1, 1, 1);
    SETPALETTE(16, 0);
    SETPALETTE(6, 16);
    SETPALETTE(-1, 0);
    // Index 6 is still brown because its new entry, 16, was out of range; reading index 16 itself
    // gives black.
    EXPECT_TRUE(same_colour(screen_colour(6), {42, 21, 0}));
    EXPECT_TRUE(same_colour(screen_colour(15), {63, 63, 63}));
    EXPECT_TRUE(same_colour(screen_colour(16), {0, 0, 0}));
    // A new INITGRAPH brings back the standard table.
    CLOSEGRAPH();
    ASSERT_EQ(open(VGA, VGAHI), GROK);
    EXPECT_TRUE(same_colour(screen_colour(3), {0, 42, 42}));
    // The mapping is restored along with the table: index 5 shows its own magenta and no longer
    // entry 3.
    EXPECT_TRUE(same_colour(screen_colour(5), {42, 0, 42}));
}

// Calls INITGRAPH directly, because the fixture's open would already have consumed the result that
// is to be read twice.
TEST_F(GraphTest, GraphResultIsReadAndReset) {
    EXPECT_EQ(GRAPHRESULT(), GROK);
    headless_set_display(false);
    std::int16_t driver = VGA, mode = VGAHI;
    INITGRAPH(driver, mode, "");
    EXPECT_EQ(GRAPHRESULT(), GRNOTDETECTED);
    EXPECT_EQ(GRAPHRESULT(), GROK);
    // A failed INITGRAPH leaves the caller's driver and mode as they were passed.
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
}

TEST_F(GraphTest, InitFailuresLeaveGraphicsClosed) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("c3graph-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "EGAVGA.BGI").string();
    // A regular file, used below as a path: INITGRAPH wants a directory, so even an existing file
    // gives GRFILENOTFOUND.
    std::ofstream(file) << "x";
    struct Case {
        std::string what, path;
        std::int16_t driver, mode;
        bool display;
        std::int16_t result;
    };
    // The path with a NUL begins with an existing directory. Cut off at the NUL, as a C string
    // would be, it would wrongly succeed.
    const Case cases[] = {
        {"empty path", "", VGA, VGAHI, true, GROK},
        {"existing directory", dir.string(), VGA, VGAHI, true, GROK},
        {"existing directory with slash", dir.string() + "/", EGA, EGAHI, true, GROK},
        {"no display", "", VGA, VGAHI, false, GRNOTDETECTED},
        {"missing directory", (dir / "missing").string(), VGA, VGAHI, true, GRFILENOTFOUND},
        {"regular file", file, VGA, VGAHI, true, GRFILENOTFOUND},
        {"4096 characters", std::string(4096, 'd'), VGA, VGAHI, true, GRFILENOTFOUND},
        {"NUL inside", dir.string() + std::string(1, '\0') + "x", VGA, VGAHI, true, GRFILENOTFOUND},
        {"odd bytes", "\xff\x01\x7f", VGA, VGAHI, true, GRFILENOTFOUND},
        {"mode the driver lacks", "", VGA, 7, true, GRINVALIDMODE},
        {"EGA without its low mode", "", EGA, 0, true, GRINVALIDMODE},
        {"adapter not emulated", "", MCGA, 0, true, GRNOTDETECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless_reset();
        // Has to follow the reset, which makes the display available again.
        headless_set_display(c.display);
        EXPECT_EQ(open(c.driver, c.mode, c.path), c.result);
        EXPECT_EQ(headless_graph_open(), c.result == GROK);
        EXPECT_EQ(screen_width() > 0, c.result == GROK);
        // Neither a failed INITGRAPH nor the reset of a screen left open by the case before may
        // count as a CLOSEGRAPH.
        EXPECT_EQ(headless_close_count(), 0);
    }
    std::filesystem::remove_all(dir);
}

// The count is of calls, not of screens closed: the second CLOSEGRAPH finds nothing open and still
// makes it 2.
TEST_F(GraphTest, CloseGraphClosesAndCountsEveryCall) {
    ASSERT_EQ(open(VGA, VGAHI), GROK);
    CLOSEGRAPH();
    EXPECT_FALSE(headless_graph_open());
    EXPECT_EQ(screen_width(), 0);
    EXPECT_EQ(screen_height(), 0);
    EXPECT_EQ(screen_pixel(0, 0), 0);
    PUTPIXEL(0, 0, 1);  // nothing to draw on, and nothing breaks
    LINE(0, 0, 10, 10);
    OUTTEXTXY(0, 0, "A");
    CLEARDEVICE();
    CLOSEGRAPH();
    EXPECT_EQ(headless_close_count(), 2);
}

TEST_F(GraphTest, ResetClosesGraphicsAndForgetsPendingState) {
    screen_custom(100, 100);
    ASSERT_EQ(open(VGA, VGAHI), GROK);
    headless_set_display(false);
    std::int16_t driver = VGA, mode = VGAHI;
    INITGRAPH(driver, mode, "");  // leaves GRNOTDETECTED pending
    // GRAPHRESULT is deliberately not read before this, since reading would clear the pending
    // error and prove nothing about the reset.
    headless_reset();
    EXPECT_FALSE(headless_graph_open());
    EXPECT_EQ(screen_width(), 0);
    EXPECT_EQ(GRAPHRESULT(), GROK);
    // Succeeds only if the reset also undid headless_set_display(false).
    ASSERT_EQ(open(VGA, VGAHI), GROK);
    EXPECT_EQ(screen_width(), 640);  // the custom size is gone
}
