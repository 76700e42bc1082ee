#include "render/axis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/proginit.h"
#include "common/consts.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/hide.h"
#include "render/orbit.h"
#include "render/sweep.h"
#include "render/sweep_slice.h"
#include "support/screen.h"

namespace {

using SCREENTYP = std::vector<std::uint8_t>;

SCREENTYP GRAB() {
    const std::uint8_t* p = SCRPIXELS();
    return SCREENTYP(p, p + static_cast<std::size_t>(SCRWIDTH()) * SCRHEIGHT());
}

std::uint8_t AT(const SCREENTYP& s, int x, int y) {
    return s[static_cast<std::size_t>(y) * SCRWIDTH() + x];
}

// A fresh headless machine with a w x h screen in graphics mode and the
// given layout (the values start-up computes for that screen).
void OPENSCREEN(int w, int h, LAYOUTTYP layout) {
    OPENGRAPH(w, h);
    ASSERT_EQ(SCRWIDTH(), w);
    ASSERT_EQ(SCRHEIGHT(), h);
    ONCE.LAYOUT = layout;
    CLEARDEVICE();
}

constexpr LAYOUTTYP VGA640{238, 82, 359};

// Every pixel of the screen in colour c.
void FILLSCREEN(std::int16_t c) {
    SETCOLOR(c);
    for (std::int16_t y = 0; y <= GETMAXY(); ++y) {
        LINE(0, y, GETMAXX(), y);
    }
}

// The pixels that text leaves on an otherwise empty screen in COLAXIS.
SCREENTYP TEXTALONE(int x, int y, const std::string& text) {
    CLEARDEVICE();
    SETCOLOR(COLAXIS);
    OUTTEXTXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
    return GRAB();
}

}  // namespace

TEST(AXISPOS, MapsGridCoordinatesToSampleIndices) {
    struct {
        std::int16_t PLEN;
        std::int16_t pos[11];
    } const cases[] = {
        // At PLEN 256 grid coordinate 5 gives 128: 128.5 rounds away from
        // zero to 129 (halves to even would give 127).
        {256, {-1, 25, 50, 76, 102, 128, 153, 179, 205, 230, 256}},
        {238, {-1, 23, 47, 71, 95, 119, 142, 166, 190, 214, 238}},
        {173, {-1, 16, 34, 51, 69, 86, 103, 121, 138, 156, 173}},
        {98, {-1, 9, 19, 29, 39, 49, 58, 68, 78, 88, 98}},
    };
    for (const auto& c : cases) {
        for (std::int16_t a = 0; a <= 10; ++a) {
            EXPECT_EQ(AXISPOS(a, c.PLEN), c.pos[a]) << "PLEN " << c.PLEN << " a " << a;
        }
    }
}

class AxisDraw640 : public ::testing::Test {
  protected:
    void SetUp() override { OPENSCREEN(640, 480, VGA640); }
    void TearDown() override { CLOSEGRAPH(); }
};

TEST_F(AxisDraw640, DrawsTheGridInTheAxisColour) {
    AXISDRAW();
    const SCREENTYP s = GRAB();
    // The seven corners of the three faces, and the middle of each face,
    // where two lines of the face cross: floor (5, 5, 0), wall x = 0
    // (0, 5, 5), wall y = 10 (5, 10, 5).
    const struct {
        int x, y;
    } lit[] = {{80, 360}, {319, 479}, {319, 240}, {558, 360}, {80, 121},
               {319, 1},  {558, 121}, {320, 360}, {200, 180}, {439, 180}};
    for (const auto& p : lit) {
        EXPECT_EQ(AT(s, p.x, p.y), COLAXIS) << "(" << p.x << ", " << p.y << ")";
    }
    // The grid begins on the second row; nothing else but the axis colour is drawn.
    for (int x = 0; x < SCRWIDTH(); ++x) {
        EXPECT_EQ(AT(s, x, 0), 0) << "row 0, column " << x;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 0 && s[i] != COLAXIS) {
            ADD_FAILURE() << "colour " << int(s[i]) << " at pixel " << i;
            break;
        }
    }
}

namespace {

// Checks that the label `text` is on screen `drawn` at (x, y): every glyph
// pixel of it is lit; and, when `other` (the label with the opposite sign)
// has glyph pixels that `text` lacks, that not all of those are lit.
void EXPECTLABEL(const SCREENTYP& drawn, int x, int y, const std::string& text,
                 const std::string& other) {
    const SCREENTYP want = TEXTALONE(x, y, text);
    const SCREENTYP wrong = TEXTALONE(x, y, other);
    int glyph = 0;
    int missing = 0;
    int extra = 0;
    int extralit = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] != 0) {
            ++glyph;
            missing += drawn[i] != COLAXIS;
        } else if (wrong[i] != 0) {
            ++extra;
            extralit += drawn[i] != 0;
        }
    }
    EXPECT_GT(glyph, 0) << text;
    EXPECT_EQ(missing, 0) << "\"" << text << "\" at (" << x << ", " << y << ")";
    if (extra > 0) {
        EXPECT_LT(extralit, extra) << "\"" << other << "\" instead of \"" << text << "\"";
    }
}

// The same label with the opposite sign.
std::string FLIPSIGN(std::string t) {
    t[0] = t[0] == '+' ? '-' : '+';
    return t;
}

}  // namespace

TEST_F(AxisDraw640, PlacesTheLabelsWithTheirSigns) {
    const struct {
        std::int16_t XDIR, YDIR, ZDIR;
        const char *x, *y, *z;
    } cases[] = {
        {1, 1, 1, "+x", "+y", "+z"}, {-1, -1, -1, "-x", "-y", "-z"}, {1, 1, -1, "+x", "+y", "-z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + c.y + c.z);
        CLEARDEVICE();
        PIC.P.XDIR = c.XDIR;
        PIC.P.YDIR = c.YDIR;
        PIC.P.ZDIR = c.ZDIR;
        AXISDRAW();
        const SCREENTYP s = GRAB();
        EXPECTLABEL(s, 279, 471, c.x, FLIPSIGN(c.x));
        EXPECTLABEL(s, 299, 232, c.y, FLIPSIGN(c.y));
        EXPECTLABEL(s, 60, 113, c.z, FLIPSIGN(c.z));
        EXPECTLABEL(s, 67, 359, "0", "0");
    }
}

TEST_F(AxisDraw640, LabelsThePresetDirections) {
    const struct {
        int preset;
        const char *x, *y, *z;
    } cases[] = {{1, "+x", "+y", "-z"}, {2, "-x", "-y", "-z"}, {3, "+x", "+y", "-z"},
                 {4, "+x", "+y", "-z"}, {5, "+x", "+y", "+z"}, {6, "+x", "+y", "+z"},
                 {7, "+x", "+y", "-z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        CLEARDEVICE();
        PIC.P = PRESET(c.preset);
        PIC.F = FRAMEOF(PIC.P, VGA640.PLEN);
        AXISDRAW();
        const SCREENTYP s = GRAB();
        EXPECTLABEL(s, 279, 471, c.x, FLIPSIGN(c.x));
        EXPECTLABEL(s, 299, 232, c.y, FLIPSIGN(c.y));
        EXPECTLABEL(s, 60, 113, c.z, FLIPSIGN(c.z));
    }
}

namespace {

struct ERASECASE {
    int w, h;
    LAYOUTTYP layout;
};

// The coverage bit of (VX, VY) read straight from the byte layout of the map.
bool MAPBIT(const AHIDETYP& m, int VX, int VY) {
    return (m.B[(VX / 8) * AHIDEROWS + VY + AHIDEROW0] >> (VX % 8)) & 1;
}

// What must stay after the erase: a map position inside the strict bounds
// 0 < VX < 512, -384 < VY < 128 whose bit is set.
bool STAYS(const AHIDETYP& m, int VX, int VY) {
    return VX > 0 && VX < 512 && VY > -384 && VY < 128 && MAPBIT(m, VX, VY);
}

// Every pixel is colour `kept` where the map keeps it and 0 elsewhere.
void EXPECTERASED(const SCREENTYP& s, const AHIDETYP& m, const LAYOUTTYP& L, std::uint8_t kept) {
    int wrong = 0;
    for (int y = 0; y < SCRHEIGHT(); ++y) {
        for (int x = 0; x < SCRWIDTH(); ++x) {
            const std::uint8_t want = STAYS(m, x - L.VX0, y - L.VY0) ? kept : 0;
            if (AT(s, x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(AT(s, x, y))
                              << ", want " << int(want);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST(AXISERASE, KeepsExactlyTheCoveredPositionsOfADenseMap) {
    const ERASECASE cases[] = {
        {640, 480, {238, 82, 359}},
        {1024, 768, {256, 256, 512}},  // the map's right and top edges lie on the screen
        {640, 350, {173, 147, 261}},
        {320, 200, {98, 62, 149}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        OPENSCREEN(c.w, c.h, c.layout);
        std::uint32_t seed = 12345;
        for (auto& b : PIC.AHIDE.B) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 16);
        }
        FILLSCREEN(7);
        AXISERASE();
        const SCREENTYP once = GRAB();
        EXPECTERASED(once, PIC.AHIDE, c.layout, 7);
        AXISERASE();
        EXPECT_EQ(GRAB(), once) << "a second erase changed the screen";
        CLOSEGRAPH();
    }
}

TEST(AXISERASE, HonoursTheStrictBounds) {
    const LAYOUTTYP L{256, 256, 512};
    OPENSCREEN(1024, 768, L);
    const struct {
        std::int16_t VX, VY;
        bool stays;
    } marks[] = {
        {1, 0, true},      {100, 50, true},   {511, 127, true}, {511, -383, true},
        {1, -383, true},   {0, 0, false},  // column VX = 0 is cleared even where covered
        {0, -100, false},  {0, 128, false},   {5, 128, false},  // row VY = 128 too
        {200, 128, false}, {511, 128, false},
    };
    for (const auto& m : marks) {
        SETHIDDEN(PIC.AHIDE, m.VX, m.VY);
    }
    FILLSCREEN(7);
    AXISERASE();
    const SCREENTYP s = GRAB();
    for (const auto& m : marks) {
        EXPECT_EQ(AT(s, m.VX + L.VX0, m.VY + L.VY0), m.stays ? 7 : 0)
            << "(" << m.VX << ", " << m.VY << ")";
    }
    // Outside the map (VX = 512 and beyond, VY = -384 and above) nothing stays.
    EXPECTERASED(s, PIC.AHIDE, L, 7);
    AXISERASE();
    EXPECT_EQ(GRAB(), s);
    CLOSEGRAPH();
}

TEST_F(AxisDraw640, EraseOfAnEmptyMapClearsGridLabelsAndTexts) {
    PIC.P.ZDIR = -1;
    AXISDRAW();
    SETCOLOR(COLAXIS);
    OUTTEXTXY(0, 0, "Bild 1");
    OUTTEXTXY(0, static_cast<std::int16_t>(GETMAXY() - 8), "Zeit = 1.0 sec");
    AXISERASE();
    EXPECT_EQ(GRAB(), SCREENTYP(static_cast<std::size_t>(640) * 480, 0));
}

// ---------------------------------------------------------------------------
// The erase after a real picture

namespace {

// The colour each screen pixel was last plotted with by the sweep, -1 where
// no point was plotted.
std::vector<int> PLOTTED;
// Enter is put into the key queue while this slice is drawn (-1: never).
int ENTERATPZ = -1;

// The reference slice, recording every plotted pixel.
SWEEPSTATSTYP RECORDSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE,
                          const AHIDETYP& SNAP) {
    if (IN.PZ == ENTERATPZ) {
        HLKEY(HLNOW(), CR);
    }
    return SWEEPSLICE(
        IN, S, AHIDE, SNAP,
        [](std::int16_t AR, std::int16_t AI, std::int16_t BR, std::int16_t BI, bool FROMB,
           std::int16_t ITERMAX) { return ORBIT(AR, AI, BR, BI, FROMB, ITERMAX); },
        [](std::int16_t x, std::int16_t y, std::int16_t colour) {
            PLOTTED[static_cast<std::size_t>(y) * SCRWIDTH() + x] = colour;
            PUTPIXEL(x, y, colour);
        });
}

class AxisPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        HLRESET();
        PROGINIT();  // 640 x 480: PLEN 238, VX0 82, VY0 359
        ASSERT_EQ(ONCE.LAYOUT.PLEN, VGA640.PLEN);
        PLOTTED.assign(static_cast<std::size_t>(SCRWIDTH()) * SCRHEIGHT(), -1);
        ENTERATPZ = -1;
    }
    void TearDown() override { PROGEXIT(); }

    // One pass of the picture cycle for picture n, as far as the erase.
    // When solid, every sample counts as plotted (never escaped, filled).
    void DRAWPICTURE(std::int16_t n, bool solid = false) {
        RUN.PICNUM = n;
        CLEARDEVICE();
        GETPARAMS();
        if (solid) {
            PIC.P.ITERMIN = 0;
            PIC.P.FILLED = true;
        }
        AXISDRAW();
        PICTUREBY(RECORDSLICE);
    }

    // After the erase every plotted point shows its colour, except those of
    // column VX = 0, and every other pixel is 0. Returns the points that stay.
    static int EXPECTONLYPOINTS() {
        const SCREENTYP s = GRAB();
        int stays = 0;
        int wrong = 0;
        for (int y = 0; y < SCRHEIGHT(); ++y) {
            for (int x = 0; x < SCRWIDTH(); ++x) {
                const int plotted = PLOTTED[static_cast<std::size_t>(y) * SCRWIDTH() + x];
                const int want = plotted > 0 && x != VGA640.VX0 ? plotted : 0;
                stays += want != 0;
                if (AT(s, x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(AT(s, x, y))
                                  << ", want " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        return stays;
    }
};

// Column VX = 0 holds the samples with PX = PY = 0.
int COLUMNZEROPOINTS() {
    int n = 0;
    for (int y = 0; y < SCRHEIGHT(); ++y) {
        n += PLOTTED[static_cast<std::size_t>(y) * SCRWIDTH() + VGA640.VX0] > 0;
    }
    return n;
}

}  // namespace

TEST_F(AxisPicture, EraseAfterACompletePictureLeavesThePlottedPoints) {
    const struct {
        std::int16_t picture;
        bool solid;  // every sample plotted: the cube's faces, column VX = 0 among them
        bool columnzero;
    } cases[] = {{1, false, false}, {4, false, false}, {7, false, false}, {4, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.picture) + (c.solid ? " solid" : ""));
        PLOTTED.assign(PLOTTED.size(), -1);
        DRAWPICTURE(c.picture, c.solid);
        ASSERT_EQ(RUN.CH, 0) << "the picture was not drawn to its end";
        EXPECT_EQ(COLUMNZEROPOINTS() > 0, c.columnzero);
        AXISERASE();
        EXPECT_GT(EXPECTONLYPOINTS(), 1000);
        const SCREENTYP once = GRAB();
        AXISERASE();
        EXPECT_EQ(GRAB(), once);
    }
}

TEST_F(AxisPicture, EraseAfterAPictureStoppedByEnterLeavesThePointsSoFar) {
    // Enter waiting before the drawing starts stops it after the top slice;
    // Enter typed during slice 120 stops it after that slice.
    const struct {
        std::int16_t picture;
        int enteratpz;  // -1: Enter in the queue before the picture
    } cases[] = {{1, -1}, {4, -1}, {7, -1}, {4, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.picture) + " Enter at " +
                     std::to_string(c.enteratpz));
        PLOTTED.assign(PLOTTED.size(), -1);
        ENTERATPZ = c.enteratpz;
        if (c.enteratpz < 0) {
            HLKEY(HLNOW(), CR);
        }
        DRAWPICTURE(c.picture);
        ASSERT_EQ(RUN.CH, CR);
        AXISERASE();
        EXPECT_GT(EXPECTONLYPOINTS(), 0);
    }
}
