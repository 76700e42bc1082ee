#include "render/axis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/consts.h"
#include "common/state.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/sweep.h"
#include "support/program.h"
#include "support/screen.h"
#include "volume/hide.h"
#include "volume/orbit_at.h"
#include "volume/sweep_slice.h"

namespace {

using Screen = std::vector<std::uint8_t>;

Screen grab() {
    const std::uint8_t* p = screen_pixels();
    return Screen(p, p + static_cast<std::size_t>(screen_width()) * screen_height());
}

std::uint8_t at(const Screen& s, int x, int y) {
    return s[static_cast<std::size_t>(y) * screen_width() + x];
}

// A fresh program with a w x h screen in graphics mode and the
// given layout (the values start-up computes for that screen).
void open_screen(int w, int h, Layout layout) {
    open_graph(w, h);
    ASSERT_EQ(screen_width(), w);
    ASSERT_EQ(screen_height(), h);
    once_state.layout = layout;
    CLEARDEVICE();
}

constexpr Layout kVga640{238, 82, 359};

// Every pixel of the screen in colour c.
void fill_screen(std::int16_t c) {
    SETCOLOR(c);
    for (std::int16_t y = 0; y <= GETMAXY(); ++y) {
        LINE(0, y, GETMAXX(), y);
    }
}

// The pixels that text leaves on an otherwise empty screen in COLAXIS.
Screen text_alone(int x, int y, const std::string& text) {
    CLEARDEVICE();
    SETCOLOR(COLAXIS);
    OUTTEXTXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
    return grab();
}

}  // namespace

TEST(AxisPos, MapsGridCoordinatesToSampleIndices) {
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
    void SetUp() override { open_screen(640, 480, kVga640); }
    void TearDown() override { CLOSEGRAPH(); }
};

TEST_F(AxisDraw640, DrawsTheGridInTheAxisColour) {
    AXISDRAW();
    const Screen s = grab();
    // The seven corners of the three faces, and the middle of each face,
    // where two lines of the face cross: floor (5, 5, 0), wall x = 0
    // (0, 5, 5), wall y = 10 (5, 10, 5).
    const struct {
        int x, y;
    } lit[] = {{80, 360}, {319, 479}, {319, 240}, {558, 360}, {80, 121},
               {319, 1},  {558, 121}, {320, 360}, {200, 180}, {439, 180}};
    for (const auto& p : lit) {
        EXPECT_EQ(at(s, p.x, p.y), COLAXIS) << "(" << p.x << ", " << p.y << ")";
    }
    // The grid begins on the second row; nothing else but the axis colour is drawn.
    for (int x = 0; x < screen_width(); ++x) {
        EXPECT_EQ(at(s, x, 0), 0) << "row 0, column " << x;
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
void expect_label(const Screen& drawn, int x, int y, const std::string& text,
                  const std::string& other) {
    const Screen want = text_alone(x, y, text);
    const Screen wrong = text_alone(x, y, other);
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
std::string flip_sign(std::string t) {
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
        picture_state.params.XDIR = c.XDIR;
        picture_state.params.YDIR = c.YDIR;
        picture_state.params.ZDIR = c.ZDIR;
        AXISDRAW();
        const Screen s = grab();
        expect_label(s, 279, 471, c.x, flip_sign(c.x));
        expect_label(s, 299, 232, c.y, flip_sign(c.y));
        expect_label(s, 60, 113, c.z, flip_sign(c.z));
        expect_label(s, 67, 359, "0", "0");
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
        picture_state.params = preset(c.preset);
        picture_state.frame = frame_of(picture_state.params, kVga640.PLEN);
        AXISDRAW();
        const Screen s = grab();
        expect_label(s, 279, 471, c.x, flip_sign(c.x));
        expect_label(s, 299, 232, c.y, flip_sign(c.y));
        expect_label(s, 60, 113, c.z, flip_sign(c.z));
    }
}

// A turned cube names its parameters, each text ending where "+x", "+y"
// and "+z" end: "+Im b" (five characters, 24 pixels more) at 279 - 24.
TEST_F(AxisDraw640, NamesTheParametersOfATurnedCube) {
    CLEARDEVICE();
    picture_state.params = preset(1);
    picture_state.params.axes = {Param::ImB, Param::ReB, Param::ReA};
    picture_state.params.im_b_dir = -1;
    picture_state.frame = frame_of(picture_state.params, kVga640.PLEN);
    AXISDRAW();
    const Screen s = grab();
    expect_label(s, 279 - 24, 471, "-Im b", "+Im b");
    expect_label(s, 299 - 24, 232, "-Re b", "+Re b");
    expect_label(s, 60 - 24, 113, "+Re a", "-Re a");
    expect_label(s, 67, 359, "0", "0");
}

// On a poster the labels grow with the font and keep their places,
// derived here by hand: picture 1 at 1920 x 1080 with 514 samples a side
// draws its texts twice the font. VX0 = 960 - 514 = 446, VY0 = 540 + 257 =
// 797; a label stands 8 font rows above the end of its axis's last line
// and dx font columns left of it. The x axis ends at sample (514, -1, -1),
// view (513, 258): "+x" at (513 - 80 + 446, 258 - 16 + 797); y at
// (-1, 514, -1), view (513, -257): "+y" at (513 - 40 + 446, -257 - 16 +
// 797); z at (-1, -1, 514), view (-2, -514): "-z" at (-2 - 40 + 446, -514 -
// 16 + 797); "0" 30 columns left of the origin.
TEST(AxisDraw, APostersLabelsGrowWithTheFont) {
    const Picture pic = make_picture(preset(1), screen_layout(1919, 1079, 514));
    ASSERT_EQ(pic.layout, (Layout{514, 446, 797}));
    CanvasImage drawn(1920, 1080);
    axis_draw(pic, drawn.canvas(), 2);
    const struct {
        int x, y;
        const char *text, *other;
    } labels[] = {{879, 1039, "+x", "-x"},
                  {919, 524, "+y", "-y"},
                  {404, 267, "-z", "+z"},
                  {416, 797, "0", ""}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.text);
        CanvasImage want(1920, 1080), wrong(1920, 1080);
        canvas_text(want.canvas(), COLAXIS, l.x, l.y, l.text, 2);
        canvas_text(wrong.canvas(), COLAXIS, l.x, l.y, l.other, 2);
        int glyph = 0, missing = 0, extra = 0, extra_lit = 0;
        for (std::size_t i = 0; i < want.pix.size(); ++i) {
            if (want.pix[i] != 0) {
                ++glyph;
                missing += drawn.pix[i] != COLAXIS;
            } else if (wrong.pix[i] != 0) {
                ++extra;
                extra_lit += drawn.pix[i] != 0;
            }
        }
        // Twice the font: four pixels for every pixel of a glyph.
        EXPECT_GT(glyph, 0);
        EXPECT_EQ(glyph % 4, 0);
        EXPECT_EQ(missing, 0) << "at (" << l.x << ", " << l.y << ")";
        if (extra > 0) {
            EXPECT_LT(extra_lit, extra) << "\"" << l.other << "\" instead";
        }
    }
}

namespace {

struct EraseCase {
    int w, h;
    Layout layout;
};

// The coverage bit of (VX, VY) read straight from the byte layout of the map.
bool map_bit(const AHIDETYP& m, int VX, int VY) {
    return (m.b[(VX / 8) * kAhideRows + VY + kAhideRow0] >> (VX % 8)) & 1;
}

// What must stay after the erase: a map position inside the strict bounds
// 0 < VX < 512, -384 < VY < 128 whose bit is set.
bool stays(const AHIDETYP& m, int VX, int VY) {
    return VX > 0 && VX < 512 && VY > -384 && VY < 128 && map_bit(m, VX, VY);
}

// Every pixel is colour `kept` where the map keeps it and 0 elsewhere.
void expect_erased(const Screen& s, const AHIDETYP& m, const Layout& l, std::uint8_t kept) {
    int wrong = 0;
    for (int y = 0; y < screen_height(); ++y) {
        for (int x = 0; x < screen_width(); ++x) {
            const std::uint8_t want = stays(m, x - l.VX0, y - l.VY0) ? kept : 0;
            if (at(s, x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(at(s, x, y))
                              << ", want " << int(want);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST(AxisErase, KeepsExactlyTheCoveredPositionsOfADenseMap) {
    const EraseCase cases[] = {
        {640, 480, {238, 82, 359}},
        {1024, 768, {256, 256, 512}},  // the map's right and top edges lie on the screen
        {640, 350, {173, 147, 261}},
        {320, 200, {98, 62, 149}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        open_screen(c.w, c.h, c.layout);
        std::uint32_t seed = 12345;
        for (auto& b : picture_state.AHIDE.b) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 16);
        }
        fill_screen(7);
        AXISERASE();
        const Screen once = grab();
        expect_erased(once, picture_state.AHIDE, c.layout, 7);
        AXISERASE();
        EXPECT_EQ(grab(), once) << "a second erase changed the screen";
        CLOSEGRAPH();
    }
}

TEST(AxisErase, HonoursTheStrictBounds) {
    const Layout l{256, 256, 512};
    open_screen(1024, 768, l);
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
        SETHIDDEN(picture_state.AHIDE, m.VX, m.VY);
    }
    fill_screen(7);
    AXISERASE();
    const Screen s = grab();
    for (const auto& m : marks) {
        EXPECT_EQ(at(s, m.VX + l.VX0, m.VY + l.VY0), m.stays ? 7 : 0)
            << "(" << m.VX << ", " << m.VY << ")";
    }
    // Outside the map (VX = 512 and beyond, VY = -384 and above) nothing stays.
    expect_erased(s, picture_state.AHIDE, l, 7);
    AXISERASE();
    EXPECT_EQ(grab(), s);
    CLOSEGRAPH();
}

TEST_F(AxisDraw640, EraseOfAnEmptyMapClearsGridLabelsAndTexts) {
    picture_state.params.ZDIR = -1;
    AXISDRAW();
    SETCOLOR(COLAXIS);
    OUTTEXTXY(0, 0, "Bild 1");
    OUTTEXTXY(0, static_cast<std::int16_t>(GETMAXY() - 8), "Zeit = 1.0 sec");
    AXISERASE();
    EXPECT_EQ(grab(), Screen(static_cast<std::size_t>(640) * 480, 0));
}

// ---------------------------------------------------------------------------
// The erase after a real picture

namespace {

// The colour each screen pixel was last plotted with by the sweep, -1 where
// no point was plotted.
std::vector<int> plotted_at;
// Enter is put into the key queue while this slice is drawn (-1: never).
int enter_at_pz = -1;

// The reference slice, recording every plotted pixel.
SweepStats record_slice(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                        const AHIDETYP& snap) {
    if (in.PZ == enter_at_pz) {
        headless_key(headless_now(), CR);
    }
    return sweep_slice(
        in, s, AHIDE, snap,
        [&in](std::int64_t AR, std::int64_t AI, std::int64_t BR, std::int64_t BI) {
            return orbit_at_width(in.bits, AR, AI, BR, BI, in.rule, in.ITERMAX);
        },
        [&to](std::int16_t x, std::int16_t y, std::int16_t colour) {
            plotted_at[static_cast<std::size_t>(y) * screen_width() + x] = colour;
            canvas_put(to, x, y, colour);
        });
}

class AxisPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_program();
        PROGINIT();  // 640 x 480: PLEN 238, VX0 82, VY0 359
        ASSERT_EQ(once_state.layout.PLEN, kVga640.PLEN);
        plotted_at.assign(static_cast<std::size_t>(screen_width()) * screen_height(), -1);
        enter_at_pz = -1;
    }
    void TearDown() override { PROGEXIT(); }

    // One pass of the picture cycle for picture n, as far as the erase.
    // When solid, every sample counts as plotted (never escaped, filled);
    // the grid, drawn before, depends on neither setting.
    void draw_picture(std::int16_t n, bool solid = false) {
        run_state.PICNUM = n;
        picture_pass([solid](const Picture&) {
            if (solid) {
                picture_state.params.ITERMIN = 0;
                picture_state.params.FILLED = true;
            }
            picture_by(record_slice);
        });
    }

    // After the erase every plotted point shows its colour, except those of
    // column VX = 0, and every other pixel is 0. Returns the points that stay.
    static int expect_only_points() {
        const Screen s = grab();
        int stays = 0;
        int wrong = 0;
        for (int y = 0; y < screen_height(); ++y) {
            for (int x = 0; x < screen_width(); ++x) {
                const int plotted = plotted_at[static_cast<std::size_t>(y) * screen_width() + x];
                const int want = plotted > 0 && x != kVga640.VX0 ? plotted : 0;
                stays += want != 0;
                if (at(s, x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(at(s, x, y))
                                  << ", want " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        return stays;
    }
};

// Column VX = 0 holds the samples with PX = PY = 0.
int column_zero_points() {
    int n = 0;
    for (int y = 0; y < screen_height(); ++y) {
        n += plotted_at[static_cast<std::size_t>(y) * screen_width() + kVga640.VX0] > 0;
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
        plotted_at.assign(plotted_at.size(), -1);
        draw_picture(c.picture, c.solid);
        ASSERT_EQ(run_state.CH, 0) << "the picture was not drawn to its end";
        EXPECT_EQ(column_zero_points() > 0, c.columnzero);
        AXISERASE();
        EXPECT_GT(expect_only_points(), 1000);
        const Screen once = grab();
        AXISERASE();
        EXPECT_EQ(grab(), once);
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
        plotted_at.assign(plotted_at.size(), -1);
        enter_at_pz = c.enteratpz;
        if (c.enteratpz < 0) {
            headless_key(headless_now(), CR);
        }
        draw_picture(c.picture);
        ASSERT_EQ(run_state.CH, CR);
        AXISERASE();
        EXPECT_GT(expect_only_points(), 0);
    }
}
