#include "app/proginit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/progrun.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace {

struct LayoutCase {
    int w, h;
    std::int16_t PLEN, VX0, VY0;
};

TEST(SCREENLAYOUT, CentresTheCube) {
    const LayoutCase cases[] = {
        {640, 480, 238, 82, 359},  {640, 350, 173, 147, 261},
        {640, 200, 98, 222, 149},  {320, 200, 98, 62, 149},
        {720, 348, 172, 188, 260}, {1024, 768, 256, 256, 512},  // 382 before the cap
    };
    for (const LayoutCase& c : cases) {
        const LAYOUTTYP L =
            SCREENLAYOUT(static_cast<std::int16_t>(c.w - 1), static_cast<std::int16_t>(c.h - 1));
        EXPECT_EQ(L.PLEN, c.PLEN) << c.w << " x " << c.h;
        EXPECT_EQ(L.VX0, c.VX0) << c.w << " x " << c.h;
        EXPECT_EQ(L.VY0, c.VY0) << c.w << " x " << c.h;
    }
}

struct LevelCase {
    std::int16_t v, band, out;
};

TEST(RGBLEVEL, BrightensPerBand) {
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

struct RGB {
    int r, g, b;
};

// The palette that start-up loads: five hues in three brightness bands.
const RGB PALETTE[16] = {
    {0, 0, 0},    {25, 0, 0},   {20, 20, 20}, {32, 20, 20}, {20, 32, 20}, {20, 20, 32},
    {35, 5, 5},   {29, 29, 29}, {43, 29, 29}, {29, 43, 29}, {29, 29, 43}, {50, 10, 10},
    {42, 42, 42}, {61, 42, 42}, {42, 61, 42}, {42, 42, 61},
};

TEST(PROGINIT, SetsLayoutPaletteAndBlockOnEgaAndVga) {
    struct AdapterCase {
        const char* adapter;  // nullptr: not set
        std::int16_t PLEN, VX0, VY0;
    };
    const AdapterCase cases[] = {
        {nullptr, 238, 82, 359}, {"vga", 238, 82, 359}, {"ega", 173, 147, 261}};
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE(c.adapter ? c.adapter : "(unset)");
        HLRESET();
        unsetenv("CUBIC3D_ADAPTER");
        if (c.adapter) {
            setenv("CUBIC3D_ADAPTER", c.adapter, 1);
        }
        ASSERT_EQ(RUNPROGINIT(), STARTED);
        EXPECT_TRUE(HLGRAPHOPEN());
        EXPECT_EQ(ONCE.LAYOUT.PLEN, c.PLEN);
        EXPECT_EQ(ONCE.LAYOUT.VX0, c.VX0);
        EXPECT_EQ(ONCE.LAYOUT.VY0, c.VY0);
        for (int i = 0; i < 16; ++i) {
            const RGBTYP k = SCRCOLOUR(i);
            EXPECT_EQ(k.R, PALETTE[i].r) << "index " << i;
            EXPECT_EQ(k.G, PALETTE[i].g) << "index " << i;
            EXPECT_EQ(k.B, PALETTE[i].b) << "index " << i;
        }
        ASSERT_NE(ONCE.AHIDOLDPTR, nullptr);
        // The whole block is usable.
        ONCE.AHIDOLDPTR->B[0] = 1;
        ONCE.AHIDOLDPTR->B[AHIDEBYTES - 1] = 1;
        EXPECT_TRUE(HLCONSOLE().empty());
        PROGEXIT();
        EXPECT_FALSE(HLGRAPHOPEN());
        EXPECT_EQ(HLCLOSECOUNT(), 1);
        EXPECT_EQ(ONCE.AHIDOLDPTR, nullptr);
        unsetenv("CUBIC3D_ADAPTER");
    }
}

TEST(PROGINIT, DropsKeysTypedBeforeStartUp) {
    HLRESET();
    // On VGA there is no warning, so even an Esc typed ahead is simply dropped.
    HLKEYS(0, {'a', 0, 72, 27, 3, 13});
    ASSERT_EQ(RUNPROGINIT(), STARTED);
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(HLPENDINGKEYS(), 0u);
    EXPECT_EQ(HLCLOSECOUNT(), 0);
    PROGEXIT();
}

TEST(PROGINIT, NoSnapshotBlockEndsWith203) {
    HLRESET();
    RTFAILNEXTALLOC();
    EXPECT_EQ(RUNPROGINIT(), 203);
}

TEST(PROGINIT, FailedStartWritesOneLineAndEndsWith0) {
    struct FailCase {
        bool display;
        std::vector<std::string> args;
        const char* line;
    };
    const FailCase cases[] = {
        {false, {"cubic3d"}, "Fehler: -2 bei Graphic - INIT"},
        {true, {"cubic3d", "/nonexistent/cubic3d-drivers"}, "Fehler: -3 bei Graphic - INIT"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.line);
        HLRESET();
        HLSETDISPLAY(c.display);
        HLKEY(1000, 27);
        EXPECT_EQ(RUNCUBIC(c.args), 0);
        EXPECT_EQ(HLCONSOLE(), std::vector<std::string>{c.line});
        // Graphics never started: nothing closed, nothing drawn, no beep.
        EXPECT_EQ(HLCLOSECOUNT(), 0);
        EXPECT_FALSE(HLGRAPHOPEN());
        EXPECT_TRUE(HLTONES().empty());
        EXPECT_EQ(ONCE.AHIDOLDPTR, nullptr);
    }
}

TEST(PROGINIT, OnlyTheFirstArgumentIsTheDriverDirectory) {
    HLRESET();
    SCRCUSTOM(400, 120);  // quick to draw
    char dir[] = "/tmp/cubic3d-drvXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    HLKEY(1000, 27);
    EXPECT_EQ(RUNCUBIC({"cubic3d", dir, "/nonexistent/cubic3d-drivers"}), 0);
    EXPECT_TRUE(HLCONSOLE().empty());
    EXPECT_EQ(HLCLOSECOUNT(), 1);
    rmdir(dir);
}

// The screen right after INITGRAPH with the two warning lines on it, drawn
// directly with the library's defaults; graphics are closed again after.
std::vector<std::uint8_t> WARNINGSCREEN(int& colour) {
    std::int16_t d = 0;
    std::int16_t m = 0;
    DETECTGRAPH(d, m);
    if (d == CGA) {
        m = CGAC0;
    }
    INITGRAPH(d, m, "");
    EXPECT_EQ(GRAPHRESULT(), GROK);
    colour = GETMAXCOLOR();
    OUTTEXTXY(0, 8, "Warnung: Programm ist nur");
    OUTTEXTXY(0, 16, "      mit EGA/VGA getestet!");
    std::vector<std::uint8_t> s = SCREENNOW();
    CLOSEGRAPH();
    return s;
}

struct WarnCase {
    std::vector<std::uint8_t> keys;  // typed ahead, all at once
    bool goes_on;
};

TEST(PROGINIT, AdapterWarningOnCgaAndHercules) {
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
        const ENVSET env("CUBIC3D_ADAPTER", adapter);
        HLRESET();
        int colour = 0;
        const std::vector<std::uint8_t> reference = WARNINGSCREEN(colour);
        for (const WarnCase& c : cases) {
            SCOPED_TRACE(std::string(adapter) + ", " + std::to_string(c.keys.size()) +
                         " keys, first " + std::to_string(c.keys[0]));
            HLRESET();
            HLKEYS(0, c.keys);
            std::vector<std::uint8_t> shown;
            HLONPOLL([&](std::uint64_t) {
                if (shown.empty()) {
                    shown = SCREENNOW();
                }
            });
            const int rc = RUNPROGINIT();
            HLONPOLL({});
            // The warning is on the screen while the program waits for its key.
            EXPECT_EQ(shown, reference);
            if (c.goes_on) {
                EXPECT_EQ(rc, STARTED);
                EXPECT_TRUE(HLGRAPHOPEN());
                EXPECT_NE(ONCE.AHIDOLDPTR, nullptr);
                EXPECT_EQ(HLPENDINGKEYS(), 0u);
                EXPECT_FALSE(KEYPRESSED());
                PROGEXIT();
            } else {
                EXPECT_EQ(rc, 0);
                EXPECT_EQ(HLCLOSECOUNT(), 1);
                EXPECT_FALSE(HLGRAPHOPEN());
                EXPECT_EQ(ONCE.AHIDOLDPTR, nullptr);
                EXPECT_TRUE(HLCONSOLE().empty());
            }
        }
        // The warning texts themselves: in the mode's highest colour at (0, 8) and (0, 16).
        const int w =
            static_cast<int>(reference.size()) / (std::string(adapter) == "cga" ? 200 : 348);
        EXPECT_GT(COUNTCOLOUR(reference, w, 0, 8, w, 16, colour), 0);
        EXPECT_GT(COUNTCOLOUR(reference, w, 48, 16, w, 24, colour), 0);
        // The six blanks in front of the second line draw nothing.
        EXPECT_EQ(COUNTCOLOUR(reference, w, 0, 16, 48, 24, colour), 0);
        EXPECT_EQ(COUNTCOLOUR(reference, w, 0, 0, w, 8, colour), 0);
    }
}

TEST(PROGINIT, AdapterWarningWaitsForAKey) {
    const ENVSET env("CUBIC3D_ADAPTER", "cga");
    HLRESET();
    HLKEY(5000, 'x');
    ASSERT_EQ(RUNPROGINIT(), STARTED);
    EXPECT_GE(HLNOW(), 5000u);
    PROGEXIT();
}

TEST(PROGINIT, NoWarningOnEgaAndVga) {
    for (const char* adapter : {"ega", "vga"}) {
        SCOPED_TRACE(adapter);
        const ENVSET env("CUBIC3D_ADAPTER", adapter);
        HLRESET();
        HLKEYS(0, {27});  // would end the program at a warning
        std::vector<std::uint8_t> shown;
        HLONPOLL([&](std::uint64_t) {
            if (shown.empty()) {
                shown = SCREENNOW();
            }
        });
        ASSERT_EQ(RUNPROGINIT(), STARTED);
        HLONPOLL({});
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(COUNTCOLOUR(shown, SCRWIDTH(), 0, 0, SCRWIDTH(), SCRHEIGHT(), 0),
                  SCRWIDTH() * SCRHEIGHT());
        EXPECT_EQ(HLNOW(), 0u);  // no wait
        PROGEXIT();
    }
}

TEST(CUBICMAIN, CgaRunsOnAfterTheWarning) {
    const ENVSET env("CUBIC3D_ADAPTER", "cga");
    HLRESET();
    HLKEY(0, 'x');
    HLKEY(10000, 27);
    EXPECT_EQ(RUNCUBIC({"cubic3d"}), 0);
    EXPECT_EQ(ONCE.LAYOUT.PLEN, 98);
    ASSERT_FALSE(HLTONES().empty());
    EXPECT_EQ(HLTONES()[0].hz, 440);
    EXPECT_EQ(HLCLOSECOUNT(), 1);
}

}  // namespace
