// Graphics core: drawing on a canvas, the framebuffer among them. Every
// operation clips to the canvas pixel by pixel and moves its change counter
// once.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/canvas.h"
#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/graphstate.h"

namespace {

constexpr int kGlyphSize = 8;

}  // namespace

Canvas screen_canvas() {
    return {graph.pix.data(), graph.w, graph.h, &graph.version};
}

void canvas_clear(const Canvas& c) {
    std::fill_n(c.pix, static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h),
                std::uint8_t{0});
    canvas_touch(c);
}

void CLEARDEVICE() {
    canvas_clear(screen_canvas());
}

void SETCOLOR(std::int16_t colour) {
    graph.colour = colour_index(colour);
}

void PUTPIXEL(std::int16_t x, std::int16_t y, std::int16_t colour) {
    const Canvas c = screen_canvas();
    canvas_put(c, x, y, colour);
    canvas_touch(c);
}

// Bresenham's line, traced from the end with the smaller coordinate along
// the longer axis: LINE(a, b) and LINE(b, a) cover the same pixels, both end
// points included. A step across the short axis is taken when the error
// term is positive, so an exact tie stays on the row (column) it is on.
// Pixels off the screen are passed over; the part of the line on the screen
// is the same as on a screen large enough to hold all of it.
void canvas_line(const Canvas& c, std::int32_t colour, std::int32_t x1, std::int32_t y1,
                 std::int32_t x2, std::int32_t y2) {
    canvas_touch(c);
    std::int32_t ax = x1, ay = y1, bx = x2, by = y2;
    const std::int32_t w = c.w, h = c.h;
    if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax >= w && bx >= w) || (ay >= h && by >= h)) {
        return;
    }
    const std::int32_t dx = std::abs(bx - ax), dy = std::abs(by - ay);
    const bool xmajor = dx >= dy;
    if ((xmajor && ax > bx) || (!xmajor && ay > by)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (xmajor) {
        const std::int32_t sy = by >= ay ? 1 : -1;
        const std::int32_t last = std::min(bx, w - 1);  // beyond the right edge nothing shows
        std::int32_t err = 2 * dy - dx;
        for (std::int32_t x = ax, y = ay; x <= last; ++x) {
            canvas_put(c, x, y, colour);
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
            canvas_put(c, x, y, colour);
            if (err > 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
        }
    }
}

// Each byte is one glyph of the 8 x 8 font, 8 * scale pixels to the right of
// the one before; only the set pixels of a glyph are drawn, each as a square
// of scale x scale.
void canvas_text(const Canvas& c, std::int32_t colour, std::int32_t x, std::int32_t y,
                 std::string_view text, std::int32_t scale) {
    canvas_touch(c);
    const std::int32_t size = kGlyphSize * scale;
    std::int32_t gx = x;
    for (const char ch : text) {
        if (gx >= c.w) {
            break;
        }
        if (gx + size > 0) {
            const std::uint8_t* rows = kFont8x8[static_cast<std::uint8_t>(ch)];
            for (std::int32_t r = 0; r < size; ++r) {
                for (std::int32_t col = 0; col < size; ++col) {
                    if (rows[r / scale] & (0x80 >> (col / scale))) {
                        canvas_put(c, gx + col, y + r, colour);
                    }
                }
            }
        }
        gx += size;
    }
}

void LINE(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    canvas_line(screen_canvas(), graph.colour, x1, y1, x2, y2);
}

void OUTTEXTXY(std::int16_t x, std::int16_t y, std::string_view text) {
    canvas_text(screen_canvas(), graph.colour, x, y, text);
}
