// Graphics core: drawing into the framebuffer. Every operation clips to the
// screen pixel by pixel and bumps the screen version once.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/graphstate.h"

namespace {

constexpr int kGlyphSize = 8;

// One pixel, when it lies on the screen.
inline void plot(std::int32_t x, std::int32_t y, std::uint8_t colour) {
    if (static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(graph.w) &&
        static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(graph.h)) {
        graph.pix[static_cast<std::size_t>(y) * static_cast<std::size_t>(graph.w) +
                  static_cast<std::size_t>(x)] = colour;
    }
}

}  // namespace

void CLEARDEVICE() {
    std::fill(graph.pix.begin(), graph.pix.end(), std::uint8_t{0});
    ++graph.version;
}

void SETCOLOR(std::int16_t colour) {
    graph.colour = colour_index(colour);
}

void PUTPIXEL(std::int16_t x, std::int16_t y, std::int16_t colour) {
    plot(x, y, colour_index(colour));
    ++graph.version;
}

// Bresenham's line, traced from the end with the smaller coordinate along
// the longer axis: LINE(a, b) and LINE(b, a) cover the same pixels, both end
// points included. A step across the short axis is taken when the error
// term is positive, so an exact tie stays on the row (column) it is on.
// Pixels off the screen are passed over; the part of the line on the screen
// is the same as on a screen large enough to hold all of it.
void LINE(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    ++graph.version;
    std::int32_t ax = x1, ay = y1, bx = x2, by = y2;
    const std::int32_t w = graph.w, h = graph.h;
    if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax >= w && bx >= w) || (ay >= h && by >= h)) {
        return;
    }
    const std::int32_t dx = std::abs(bx - ax), dy = std::abs(by - ay);
    const bool xmajor = dx >= dy;
    if ((xmajor && ax > bx) || (!xmajor && ay > by)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::uint8_t colour = graph.colour;
    if (xmajor) {
        const std::int32_t sy = by >= ay ? 1 : -1;
        const std::int32_t last = std::min(bx, w - 1);  // beyond the right edge nothing shows
        std::int32_t err = 2 * dy - dx;
        for (std::int32_t x = ax, y = ay; x <= last; ++x) {
            plot(x, y, colour);
            if (err > 0) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
        }
    } else {
        const std::int32_t sx = bx >= ax ? 1 : -1;
        const std::int32_t last = std::min(by, h - 1);  // below the bottom edge nothing shows
        std::int32_t err = 2 * dx - dy;
        for (std::int32_t y = ay, x = ax; y <= last; ++y) {
            plot(x, y, colour);
            if (err > 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
        }
    }
}

// Each byte is one glyph of the 8 x 8 font, 8 pixels to the right of the
// one before; only the set pixels of a glyph are drawn.
void OUTTEXTXY(std::int16_t x, std::int16_t y, std::string_view text) {
    ++graph.version;
    const std::uint8_t colour = graph.colour;
    std::int32_t gx = x;
    for (const char ch : text) {
        if (gx >= graph.w) {
            break;
        }
        if (gx + kGlyphSize > 0) {
            const std::uint8_t* rows = kFont8x8[static_cast<std::uint8_t>(ch)];
            for (std::int32_t r = 0; r < kGlyphSize; ++r) {
                for (std::int32_t c = 0; c < kGlyphSize; ++c) {
                    if (rows[r] & (0x80 >> c)) {
                        plot(gx + c, y + r, colour);
                    }
                }
            }
        }
        gx += kGlyphSize;
    }
}
