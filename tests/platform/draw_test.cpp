/*
 * Draws on small screens, reads the pixels back and compares them, mostly as sets of lit
 * coordinates, so that a stray pixel fails a test as a missing one does. Each test of the screen
 * opens one of a chosen size before it draws. The drawing colour and the pixels stay from call to
 * call, so a test sets or clears them where its next check depends on it. Lines mostly go through
 * line_pixels, which clears, draws and collects. The closing tests hold canvases in memory against
 * the screen, and scaled text against the same text at its plain size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/canvas.h"
#include "platform/graph.h"
#include "platform/graphfixture.h"
#include "platform/screen.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Lit means any colour but 0, so what was drawn in colour 0 does not show up here.
PixelSet lit_pixels() {
    PixelSet lit;
    for (int y = 0; y < screen_height(); ++y) {
        for (int x = 0; x < screen_width(); ++x) {
            if (screen_pixel(x, y) != 0) {
                lit.insert({x, y});
            }
        }
    }
    return lit;
}

// Clearing first makes the result this one line and nothing left from before. The line takes the
// current drawing colour, which must not be 0, and the coordinates must fit 16 bits or the casts
// change them.
PixelSet line_pixels(int x1, int y1, int x2, int y2) {
    CLEARDEVICE();
    LINE(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
         static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2));
    return lit_pixels();
}

}  // namespace

TEST_F(GraphTest, LineCasesIncludeBothEndPoints) {
    open_custom(64, 48);
    struct Case {
        int x1, y1, x2, y2;
        PixelSet want;
    };
    // The line from 0,0 to 4,2 fixes the ties: at x = 1 the exact y is 0.5 and pixel 0 is lit, at
    // x = 3 it is 1.5 and pixel 1 is lit, so a half goes to the smaller y. The two rows from 2,3
    // to 6,3 differ in direction alone and want the same pixels.
    const Case cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {6, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {7, 9, 7, 6, {{7, 6}, {7, 7}, {7, 8}, {7, 9}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        // Corners of the screen.
        {63, 47, 63, 47, {{63, 47}}},
        {60, 47, 63, 47, {{60, 47}, {61, 47}, {62, 47}, {63, 47}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_pixels(c.x1, c.y1, c.x2, c.y2), c.want)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

// Every line is symmetric, one pixel per step along its longer axis, within
// half a pixel of the exact line, and made of 8-connected steps.
TEST_F(GraphTest, LinesAreSymmetricThinAndClose) {
    open_custom(80, 60);
    // The seed is fixed so that a failing line comes up again on the next run.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> xs(0, 79), ys(0, 59);
    for (int n = 0; n < 2000; ++n) {
        const int x1 = xs(rng), y1 = ys(rng), x2 = xs(rng), y2 = ys(rng);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
        const PixelSet fwd = line_pixels(x1, y1, x2, y2);
        // Drawing from the other end must settle ties the same way, or a line could not be erased
        // by drawing it backwards.
        ASSERT_EQ(fwd, line_pixels(x2, y2, x1, y1));
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        // One pixel per step with both ends counted: 0,0 to 4,2 has 4 + 1 = 5.
        ASSERT_EQ(fwd.size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
        ASSERT_TRUE(fwd.count({x1, y1}) && fwd.count({x2, y2}));
        for (const auto& [x, y] : fwd) {
            // Distance along the shorter axis from the exact line, times max(dx, dy).
            const long cross =
                static_cast<long>(x - x1) * (y2 - y1) - static_cast<long>(y - y1) * (x2 - x1);
            ASSERT_LE(2 * std::abs(cross), std::max(dx, dy)) << x << "," << y;
        }
    }
}

// The part of a line that shows is the part of the same line on a screen
// large enough to hold it whole.
TEST_F(GraphTest, ClippedLinesShowThePartOnTheScreen) {
    // The margin m is also how far the random ends may lie outside. Moved by m, x runs from 0 to
    // 439 on a screen 440 wide, so the large screen clips nothing and can serve as the reference.
    constexpr int w = 40, h = 30, m = 200;
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> xs(-m, w + m - 1), ys(-m, h + m - 1);
    struct Line {
        int x1, y1, x2, y2;
    };
    // The first three cross the screen from edge to edge. The last three miss it: one passes
    // outside the top left corner, one lies right of it, one is on the first row below.
    std::vector<Line> lines = {{-5, 10, 50, 10},   {10, -5, 10, 50}, {-100, -100, 100, 100},
                               {-10, -1, -1, -10}, {45, 0, 45, 29},  {0, 30, 39, 30}};
    for (int n = 0; n < 400; ++n) {
        lines.push_back({xs(rng), ys(rng), xs(rng), ys(rng)});
    }
    // Holds the expected pixels in the order of the lines, since the second pass finds them by
    // index.
    std::vector<PixelSet> big;
    open_custom(w + 2 * m, h + 2 * m);
    for (const Line& l : lines) {
        PixelSet seen;
        // The line is drawn moved by m, and what falls in the window is moved back to the small
        // screen's coordinates.
        for (const auto& [x, y] : line_pixels(l.x1 + m, l.y1 + m, l.x2 + m, l.y2 + m)) {
            if (x >= m && x < m + w && y >= m && y < m + h) {
                seen.insert({x - m, y - m});
            }
        }
        big.push_back(seen);
    }
    CLOSEGRAPH();
    open_custom(w, h);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        EXPECT_EQ(line_pixels(l.x1, l.y1, l.x2, l.y2), big[i])
            << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
    }
}

TEST_F(GraphTest, LinesFarOffTheScreenDrawNothing) {
    open_custom(32, 32);
    // These ends are up to 65535 apart, more than a signed 16-bit difference can hold. This line
    // gets no lower than y = -1, the next no further right than x = -1, and the third starts on
    // the first column past the edge.
    EXPECT_TRUE(line_pixels(-32768, -32768, 32767, -1).empty());
    EXPECT_TRUE(line_pixels(-32768, 40, -1, 32767).empty());
    EXPECT_TRUE(line_pixels(32, 0, 32767, 31).empty());
    // Equally long lines that do cross the screen must still show one pixel for each of its 32
    // columns or rows.
    EXPECT_EQ(line_pixels(-32768, 5, 32767, 5).size(), 32u);
    EXPECT_EQ(line_pixels(5, 32767, 5, -32768).size(), 32u);
}

TEST_F(GraphTest, LineReplacesPixelsInTheDrawingColour) {
    open_custom(16, 16);
    PUTPIXEL(3, 3, 5);
    // Colour 0 overwrites like any other colour, which is what makes erasing by redrawing work.
    SETCOLOR(0);
    LINE(0, 3, 15, 3);
    EXPECT_EQ(screen_pixel(3, 3), 0);
    SETCOLOR(10);
    LINE(0, 0, 15, 15);
    EXPECT_EQ(screen_pixel(7, 7), 10);
    SETCOLOR(16 + 2);  // the low four bits
    LINE(0, 1, 0, 1);
    EXPECT_EQ(screen_pixel(0, 1), 2);
}

TEST_F(GraphTest, PutPixelOffTheScreenIsIgnored) {
    open_custom(8, 8);
    // Checking a row-by-row index alone would not do: on a width of 8, the point 8,0 has index 8,
    // which is that of 0,1. Each coordinate has to be checked by itself.
    const std::pair<int, int> outside[] = {{-1, 0},          {0, -1},        {8, 0}, {0, 8},
                                           {-32768, -32768}, {32767, 32767}, {8, 7}, {7, 8}};
    for (const auto& [x, y] : outside) {
        PUTPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 9);
    }
    EXPECT_EQ(lit(), 0);
    PUTPIXEL(7, 7, 9);
    // 31 keeps its low four bits, 15.
    PUTPIXEL(0, 0, 31);
    EXPECT_EQ(screen_pixel(7, 7), 9);
    EXPECT_EQ(screen_pixel(0, 0), 15);
    EXPECT_EQ(lit(), 2);
}

TEST_F(GraphTest, EveryDrawingOperationMovesTheVersion) {
    open_custom(8, 8);
    std::uint64_t v = screen_version();
    // Tells whether the version grew since the last call and remembers the new value, so each
    // check covers just the operation before it. Palette changes count too, though they alter no
    // pixel.
    const auto moved = [&v] {
        const bool grew = screen_version() > v;
        v = screen_version();
        return grew;
    };
    PUTPIXEL(1, 1, 1);
    EXPECT_TRUE(moved());
    LINE(0, 0, 3, 3);
    EXPECT_TRUE(moved());
    OUTTEXTXY(0, 0, "x");
    EXPECT_TRUE(moved());
    CLEARDEVICE();
    EXPECT_TRUE(moved());
    SETPALETTE(1, 2);
    EXPECT_TRUE(moved());
    SETRGBPALETTE(1, 2, 3, 4);
    EXPECT_TRUE(moved());
}

TEST_F(GraphTest, ClearDeviceErasesEverythingButThePalette) {
    open_custom(16, 16);
    SETRGBPALETTE(2, 1, 2, 3);
    LINE(0, 0, 15, 15);
    CLEARDEVICE();
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(screen_colour(2).b, 3);
}

TEST_F(GraphTest, TextDrawsOnlyGlyphPixels) {
    open_custom(64, 16);
    // Fill the screen with colour 3, then write in colour 0 and colour 10.
    SETCOLOR(3);
    // A full background of colour 3 would show any pixel the text paints besides its strokes.
    for (int y = 0; y < 16; ++y) {
        LINE(0, static_cast<std::int16_t>(y), 63, static_cast<std::int16_t>(y));
    }
    SETCOLOR(10);
    OUTTEXTXY(8, 4, "A");
    int glyph = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t p = screen_pixel(x, y);
            // The text position is the top left corner of the cell, so the A may touch x 8 to 15
            // and y 4 to 11.
            if (x < 8 || x >= 16 || y < 4 || y >= 12) {
                EXPECT_EQ(p, 3) << x << "," << y;  // outside the 8 x 8 cell nothing changes
            } else {
                EXPECT_TRUE(p == 3 || p == 10);
                glyph += p == 10 ? 1 : 0;
            }
        }
    }
    // Loose bounds on the 64 pixels of the cell: the glyph is neither nearly empty nor nearly
    // solid, and its shape may change without breaking the test.
    EXPECT_GT(glyph, 8);
    EXPECT_LT(glyph, 48);

    CLEARDEVICE();
    OUTTEXTXY(0, 0, "     ");
    EXPECT_EQ(lit(), 0);
    // Erasing a text by writing it again in colour 0.
    OUTTEXTXY(0, 0, "Bild 7");
    EXPECT_GT(lit(), 0);
    SETCOLOR(0);
    OUTTEXTXY(0, 0, "Bild 7");
    EXPECT_EQ(lit(), 0);
}

TEST_F(GraphTest, TextAdvancesEightPixelsAndClipsAtTheEdges) {
    open_custom(20, 10);
    OUTTEXTXY(0, 0, "II");
    const PixelSet two = lit_pixels();
    CLEARDEVICE();
    OUTTEXTXY(0, 0, "I");
    PixelSet one = lit_pixels();
    // Walks a copy, because each inserted pixel sorts after the current one and a walk over the
    // set itself would reach it and never end.
    for (const auto& [x, y] : PixelSet(one)) {
        one.insert({x + 8, y});
    }
    EXPECT_EQ(two, one);

    // Partly off every edge: the pixels that show are those of the glyph
    // drawn at a position where it fits, shifted.
    open_custom(40, 40);
    // At 16,16 the whole cell fits, so these pixels can be the reference for the clipped
    // positions.
    OUTTEXTXY(16, 16, "W");
    const PixelSet whole = lit_pixels();
    // Off the top left, the bottom right and the bottom left; at -7 just the last column of the
    // cell is left, at x = 0.
    for (const auto& [ox, oy] : {std::pair{-4, -3}, std::pair{36, 35}, std::pair{-7, 37}}) {
        CLEARDEVICE();
        OUTTEXTXY(static_cast<std::int16_t>(ox), static_cast<std::int16_t>(oy), "W");
        PixelSet want;
        for (const auto& [x, y] : whole) {
            const int sx = x - 16 + ox, sy = y - 16 + oy;
            if (sx >= 0 && sx < 40 && sy >= 0 && sy < 40) {
                want.insert({sx, sy});
            }
        }
        EXPECT_EQ(lit_pixels(), want) << ox << "," << oy;
    }
    CLEARDEVICE();
    // At 32767 the second character already starts past the 16-bit range, and must not wrap round
    // onto the screen.
    OUTTEXTXY(-32768, -32768, "far away");
    OUTTEXTXY(32767, 32767, "far away");
    EXPECT_EQ(lit(), 0);
}

TEST_F(GraphTest, EveryPrintableCharacterButBlankHasAGlyph) {
    open_custom(16, 8);
    for (int c = 32; c < 127; ++c) {
        CLEARDEVICE();
        OUTTEXTXY(0, 0, std::string(1, static_cast<char>(c)));
        EXPECT_EQ(lit() > 0, c != ' ') << c;
    }
    // Distinct glyphs for characters that must not be confused.
    CLEARDEVICE();
    OUTTEXTXY(0, 0, "0");
    const PixelSet zero = lit_pixels();
    CLEARDEVICE();
    OUTTEXTXY(0, 0, "O");
    EXPECT_NE(lit_pixels(), zero);
    // A control code shows as a box rather than vanishing.
    CLEARDEVICE();
    OUTTEXTXY(0, 0, std::string(1, '\x01'));
    EXPECT_GT(lit(), 0);
}

// A canvas of one's own takes the same drawing as the screen, pixel for
// pixel, clipped at its own edges, and leaves the screen and its version
// alone.
TEST_F(GraphTest, ACanvasOfItsOwnIsDrawnAsTheScreenIs) {
    open_custom(80, 60);
    CanvasImage image(80, 60);
    const Canvas c = image.canvas();
    // Draws one line both ways: the screen takes its colour from SETCOLOR, the canvas as an
    // argument.
    const auto both = [&](std::int16_t colour, int x1, int y1, int x2, int y2) {
        SETCOLOR(colour);
        LINE(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
             static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2));
        canvas_line(c, colour, x1, y1, x2, y2);
    };
    both(3, -10, 5, 90, 40);
    both(12, 70, -3, 20, 70);
    both(21, 5, 5, 5, 5);  // colours are taken modulo 16
    SETCOLOR(14);
    OUTTEXTXY(-3, 52, "Bild 7");
    canvas_text(c, 14, -3, 52, "Bild 7");
    PUTPIXEL(79, 59, 9);
    canvas_put(c, 79, 59, 9);
    canvas_put(c, 80, 10, 9);  // off the canvas: nothing
    // Compares all bytes row by row, so colours must agree as well as positions.
    EXPECT_EQ(image.pix, std::vector<std::uint8_t>(screen_pixels(), screen_pixels() + 80 * 60));
    const std::uint64_t version = screen_version();
    CanvasImage other(80, 60);
    canvas_line(other.canvas(), 1, 0, 0, 79, 59);
    EXPECT_EQ(screen_version(), version);
    // The longer axis has 79 steps, which makes 80 pixels.
    EXPECT_EQ(std::count(other.pix.begin(), other.pix.end(), 1), 80);
    // The dot drawn in colour 21 is stored as 21 - 16 = 5, and drawing on the other canvas has not
    // disturbed it.
    EXPECT_NE(std::count(image.pix.begin(), image.pix.end(), 5), 0);
    canvas_clear(c);
    EXPECT_EQ(std::count(image.pix.begin(), image.pix.end(), 0), 80 * 60);
}

// At scale s every pixel of the 8 x 8 glyph is an s x s square, and the
// next glyph starts 8 s pixels on.
TEST(CanvasText, ScaledGlyphsAreTheFontBlownUp) {
    // Two glyphs at scale 3 take 48 x 24 pixels; placed at 5,2 they end before 53,26, which leaves
    // a border on every side that must stay 0.
    CanvasImage one(16, 8), three(60, 30);
    canvas_text(one.canvas(), 7, 0, 0, "Bz");
    canvas_text(three.canvas(), 7, 5, 2, "Bz", 3);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Maps a pixel back to the plain text: x = 29 gives (29 - 5) / 3 = 8, the first column
            // of the second glyph. Division rounds toward zero, so x = 3 would also give 0, and
            // the check below has to test x and y themselves.
            const int fx = (x - 5) / 3, fy = (y - 2) / 3;
            const bool inside = x >= 5 && y >= 2 && fx < 16 && fy < 8;
            const std::uint8_t want =
                inside ? one.pix[static_cast<std::size_t>(fy * 16 + fx)] : std::uint8_t{0};
            ASSERT_EQ(three.pix[static_cast<std::size_t>(y * 60 + x)], want) << x << "," << y;
        }
    }
}
