/*
 * Checks program start-up and shut-down: the layout and brightness arithmetic first as plain
 * functions, then start-up and complete runs on the headless back end. A run resets the program,
 * scripts its keys, and calls either run_proginit, which returns kStarted when the program may go
 * on, or run_cubic, which returns an exit code. Results are read from once_state and from the back
 * end's records of console, screen, tones and closings. After kStarted the graphics and the block
 * at AHIDOLDPTR are still held, so PROGEXIT must follow; a start ended by Esc or Ctrl-C must have
 * released both itself.
 */
#include "app/proginit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "support/program.h"
#include "support/progrun.h"

namespace {

// w and h are pixel counts; the other three are the results expected for that size.
struct LayoutCase {
    int w, h;
    std::int16_t PLEN, VX0, VY0;
};

// In every row VX0 is (w - 2 * PLEN) / 2 and VY0 is (h + PLEN) / 2 in whole numbers: 640 x 350
// with PLEN 173 gives 294 / 2 = 147 and 523 / 2 = 261.
TEST(ScreenLayout, CentresTheCube) {
    const LayoutCase cases[] = {
        {640, 480, 238, 82, 359},  {640, 350, 173, 147, 261},
        {640, 200, 98, 222, 149},  {320, 200, 98, 62, 149},
        {720, 348, 172, 188, 260}, {1024, 768, 256, 256, 512},  // 382 before the cap
    };
    for (const LayoutCase& c : cases) {
        // screen_layout takes the highest coordinates, not the sizes: 639 and 479 for 640 x 480.
        const Layout l =
            screen_layout(static_cast<std::int16_t>(c.w - 1), static_cast<std::int16_t>(c.h - 1));
        EXPECT_EQ(l.PLEN, c.PLEN) << c.w << " x " << c.h;
        EXPECT_EQ(l.VX0, c.VX0) << c.w << " x " << c.h;
        EXPECT_EQ(l.VY0, c.VY0) << c.w << " x " << c.h;
    }
}

struct LevelCase {
    std::int16_t v, band, out;
};

TEST(RgbLevel, BrightensPerBand) {
    const LevelCase cases[] = {
        {25, 1, 35}, {0, 1, 5},   {32, 1, 43},  // 38.4 gives 38
        {32, 2, 61},                            // 51.2 gives 51
        {0, 2, 10},  {50, 2, 63},               // 90 capped
        {20, 0, 20}, {20, 3, 20}, {20, -1, 20}, {70, 0, 63},
        {45, 1, 59}, {48, 1, 63}, {5, 1, 11},  // 6.0 exactly
    };
    for (const LevelCase& c : cases) {
        EXPECT_EQ(RGBLEVEL(c.v, c.band), c.out) << "RGBLEVEL(" << c.v << ", " << c.band << ")";
    }
}

// --- Start-up and shut-down on the headless back end ------------------------

struct PaletteRgb {
    // Components run from 0 to 63. Entries 6 to 10 are entries 1 to 5 put through RGBLEVEL in band
    // 1, and 11 to 15 the same in band 2: {25, 0, 0} becomes {35, 5, 5} and then {50, 10, 10}.
    int r, g, b;
};

// The palette that start-up loads: five hues in three brightness bands.
const PaletteRgb palette[16] = {
    {0, 0, 0},    {25, 0, 0},   {20, 20, 20}, {32, 20, 20}, {20, 32, 20}, {20, 20, 32},
    {35, 5, 5},   {29, 29, 29}, {43, 29, 29}, {29, 43, 29}, {29, 29, 43}, {50, 10, 10},
    {42, 42, 42}, {61, 42, 42}, {42, 61, 42}, {42, 42, 61},
};

TEST(ProgInit, SetsLayoutPaletteAndBlockOnEgaAndVga) {
    struct AdapterCase {
        const char* adapter;  // nullptr: not set
        std::int16_t PLEN, VX0, VY0;
    };
    const AdapterCase cases[] = {
        {nullptr, 238, 82, 359}, {"vga", 238, 82, 359}, {"ega", 173, 147, 261}};
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE(c.adapter ? c.adapter : "(unset)");
        reset_program();
        // Cleared first, so that the nullptr case runs without the variable even if the
        // surrounding environment sets it.
        unsetenv("CUBIC3D_ADAPTER");
        if (c.adapter) {
            setenv("CUBIC3D_ADAPTER", c.adapter, 1);
        }
        ASSERT_EQ(run_proginit(), kStarted);
        EXPECT_TRUE(headless_graph_open());
        EXPECT_EQ(once_state.layout.PLEN, c.PLEN);
        EXPECT_EQ(once_state.layout.VX0, c.VX0);
        EXPECT_EQ(once_state.layout.VY0, c.VY0);
        for (int i = 0; i < 16; ++i) {
            const Rgb k = screen_colour(i);
            EXPECT_EQ(k.r, palette[i].r) << "index " << i;
            EXPECT_EQ(k.g, palette[i].g) << "index " << i;
            EXPECT_EQ(k.b, palette[i].b) << "index " << i;
        }
        ASSERT_NE(once_state.AHIDOLDPTR, nullptr);
        // The whole block is usable.
        once_state.AHIDOLDPTR->b[0] = 1;
        once_state.AHIDOLDPTR->b[kAhideBytes - 1] = 1;
        EXPECT_TRUE(headless_console().empty());
        PROGEXIT();
        EXPECT_FALSE(headless_graph_open());
        EXPECT_EQ(headless_close_count(), 1);
        EXPECT_EQ(once_state.AHIDOLDPTR, nullptr);
        unsetenv("CUBIC3D_ADAPTER");
    }
}

TEST(ProgInit, DropsKeysTypedBeforeStartUp) {
    reset_program();
    // On VGA there is no warning, so even an Esc typed ahead is simply dropped.
    headless_keys(0, {'a', 0, 72, 27, 3, 13});
    ASSERT_EQ(run_proginit(), kStarted);
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(headless_pending_keys(), 0u);
    EXPECT_EQ(headless_close_count(), 0);
    PROGEXIT();
}

TEST(ProgInit, NoSnapshotBlockEndsWith203) {
    reset_program();
    // Armed after the reset, so that the failure hits the allocation made during start-up.
    runtime_fail_next_alloc();
    EXPECT_EQ(run_proginit(), 203);
}

// A failed start keeps its console line as it is, says on standard error
// what went wrong, and ends with exit code 1: it is no normal end.
TEST(ProgInit, FailedStartWritesItsLineSaysWhyAndEndsWith1) {
    struct FailCase {
        bool display;
        std::vector<std::string> args;
        const char* line;
        const char* why;
    };
    // The path cases have a display, so only the path can stop them: a missing directory, an
    // existing path that is no directory, and a path below such a one, which counts as missing.
    const FailCase cases[] = {
        {false,
         {"cubic3d"},
         "Fehler: -2 bei Graphic - INIT",
         "cubic3d: no display could be opened\n"},
        {true,
         {"cubic3d", "/nonexistent/cubic3d-drivers"},
         "Fehler: -3 bei Graphic - INIT",
         "cubic3d: the directory /nonexistent/cubic3d-drivers does not exist\n"},
        {true,
         {"cubic3d", "/dev/null"},
         "Fehler: -3 bei Graphic - INIT",
         "cubic3d: /dev/null is not a directory\n"},
        {true,
         {"cubic3d", "/dev/null/bgi"},
         "Fehler: -3 bei Graphic - INIT",
         "cubic3d: the directory /dev/null/bgi does not exist\n"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.why);
        reset_program();
        headless_set_display(c.display);
        // Should graphics start after all, this Esc ends the run instead of leaving it waiting for
        // a key.
        headless_key(1000, 27);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run_cubic(c.args), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.why);
        EXPECT_EQ(headless_console(), std::vector<std::string>{c.line});
        // Graphics never started: nothing closed, nothing drawn, no beep.
        EXPECT_EQ(headless_close_count(), 0);
        EXPECT_FALSE(headless_graph_open());
        EXPECT_TRUE(headless_tones().empty());
        EXPECT_EQ(once_state.AHIDOLDPTR, nullptr);
    }
}

TEST(ProgInit, OnlyTheFirstArgumentIsTheDriverDirectory) {
    reset_program();
    screen_custom(400, 120);  // quick to draw
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/cubic3d-drvXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    headless_key(1000, 27);
    // The second path alone would end the run with 1, as the failed starts above show; exit code 0
    // proves it is ignored.
    EXPECT_EQ(run_cubic({"cubic3d", dir, "/nonexistent/cubic3d-drivers"}), 0);
    EXPECT_TRUE(headless_console().empty());
    EXPECT_EQ(headless_close_count(), 1);
    rmdir(dir);
}

// The screen right after INITGRAPH with the two warning lines on it, drawn
// directly with the library's defaults; graphics are closed again after.
std::vector<std::uint8_t> warning_screen(int& colour) {
    std::int16_t d = 0;
    std::int16_t m = 0;
    DETECTGRAPH(d, m);
    // For CGA the detected mode is replaced by CGAC0. The picture must be in the mode start-up
    // uses, or the two screens could not be equal.
    if (d == CGA) {
        m = CGAC0;
    }
    INITGRAPH(d, m, "");
    EXPECT_EQ(GRAPHRESULT(), GROK);
    colour = get_max_colour();
    OUTTEXTXY(0, 8, "Warnung: Programm ist nur");
    OUTTEXTXY(0, 16, "      mit EGA/VGA getestet!");
    // The pixels have to be copied before CLOSEGRAPH ends the graphics mode.
    std::vector<std::uint8_t> s = screen_now();
    CLOSEGRAPH();
    return s;
}

struct WarnCase {
    std::vector<std::uint8_t> keys;  // typed ahead, all at once
    bool goes_on;
};

TEST(ProgInit, AdapterWarningOnCgaAndHercules) {
    const WarnCase cases[] = {
        {{'x'}, true},
        {{0, 72}, true},            // an extended key is one key
        {{0, 27}, true},            // its second code is not examined
        {{0, 3}, true},             //   (Ctrl-2 arrives as 0, 3)
        {{'x', 0, 72, 'y'}, true},  // every waiting key is read
        {{27}, false},
        {{3}, false},
        {{'x', 'y', 27}, false},  // an Esc anywhere among the keys typed ahead
        {{0, 72, 3}, false},
        {{3, 'x'}, false},
    };
    for (const char* adapter : {"cga", "herc"}) {
        const EnvSet env("CUBIC3D_ADAPTER", adapter);
        reset_program();
        int colour = 0;
        const std::vector<std::uint8_t> reference = warning_screen(colour);
        for (const WarnCase& c : cases) {
            SCOPED_TRACE(std::string(adapter) + ", " + std::to_string(c.keys.size()) +
                         " keys, first " + std::to_string(c.keys[0]));
            // Resets again for each case, so that the closing done by warning_screen is not
            // counted in headless_close_count.
            reset_program();
            headless_keys(0, c.keys);
            std::vector<std::uint8_t> shown;
            // Keeps the screen of the first poll only. Start-up must therefore have drawn both
            // lines before it first looks for a key.
            headless_on_poll([&](std::uint64_t) {
                if (shown.empty()) {
                    shown = screen_now();
                }
            });
            const int rc = run_proginit();
            // The hook refers to the local shown, so it is removed before shown goes out of scope.
            headless_on_poll({});
            // The warning is on the screen while the program waits for its key.
            EXPECT_EQ(shown, reference);
            if (c.goes_on) {
                EXPECT_EQ(rc, kStarted);
                EXPECT_TRUE(headless_graph_open());
                EXPECT_NE(once_state.AHIDOLDPTR, nullptr);
                EXPECT_EQ(headless_pending_keys(), 0u);
                EXPECT_FALSE(KEYPRESSED());
                PROGEXIT();
            } else {
                // Ending at the warning is a normal end: code 0, graphics closed once, and no
                // console line, unlike a failed start.
                EXPECT_EQ(rc, 0);
                EXPECT_EQ(headless_close_count(), 1);
                EXPECT_FALSE(headless_graph_open());
                EXPECT_EQ(once_state.AHIDOLDPTR, nullptr);
                EXPECT_TRUE(headless_console().empty());
            }
        }
        // The warning texts themselves: in the mode's highest colour at (0, 8) and (0, 16).
        const int w =
            static_cast<int>(reference.size()) / (std::string(adapter) == "cga" ? 200 : 348);
        EXPECT_GT(count_colour(reference, w, 0, 8, w, 16, colour), 0);
        // Characters are 8 pixels wide, so the six leading blanks put the first visible one at x =
        // 48.
        EXPECT_GT(count_colour(reference, w, 48, 16, w, 24, colour), 0);
        // The six blanks in front of the second line draw nothing.
        EXPECT_EQ(count_colour(reference, w, 0, 16, 48, 24, colour), 0);
        EXPECT_EQ(count_colour(reference, w, 0, 0, w, 8, colour), 0);
    }
}

TEST(ProgInit, AdapterWarningWaitsForAKey) {
    const EnvSet env("CUBIC3D_ADAPTER", "cga");
    reset_program();
    headless_key(5000, 'x');
    ASSERT_EQ(run_proginit(), kStarted);
    // The only key comes at 5000 ms, so an earlier return would mean that start-up did not wait.
    EXPECT_GE(headless_now(), 5000u);
    PROGEXIT();
}

TEST(ProgInit, NoWarningOnEgaAndVga) {
    for (const char* adapter : {"ega", "vga"}) {
        SCOPED_TRACE(adapter);
        const EnvSet env("CUBIC3D_ADAPTER", adapter);
        reset_program();
        headless_keys(0, {27});  // would end the program at a warning
        std::vector<std::uint8_t> shown;
        headless_on_poll([&](std::uint64_t) {
            if (shown.empty()) {
                shown = screen_now();
            }
        });
        ASSERT_EQ(run_proginit(), kStarted);
        headless_on_poll({});
        // Start-up polls the keyboard even without a warning. If it did not, shown would stay
        // empty and the colour count below would have nothing to examine.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(count_colour(shown, screen_width(), 0, 0, screen_width(), screen_height(), 0),
                  screen_width() * screen_height());
        EXPECT_EQ(headless_now(), 0u);  // no wait
        PROGEXIT();
    }
}

TEST(CubicMain, CgaRunsOnAfterTheWarning) {
    const EnvSet env("CUBIC3D_ADAPTER", "cga");
    reset_program();
    headless_key(0, 'x');
    headless_key(10000, 27);
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    // The same PLEN as for 320 x 200 in the layout table.
    EXPECT_EQ(once_state.layout.PLEN, 98);
    ASSERT_FALSE(headless_tones().empty());
    EXPECT_EQ(headless_tones()[0].hz, 440);
    EXPECT_EQ(headless_close_count(), 1);
}

}  // namespace
