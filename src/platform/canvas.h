// A canvas: colour indices 0 ... 15 in a w x h grid, row-major, from (0, 0)
// at the top left, and the drawing operations of the graphics core on it.
// The screen is one canvas (screen_canvas); a caller may draw a picture into
// a canvas of its own instead, such as a frame of a recording or one of two
// pictures drawn at once on two threads. A canvas does not own its pixels.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct Canvas {
    std::uint8_t* pix = nullptr;
    int w = 0, h = 0;
    // A change counter that every drawing operation moves (the screen's,
    // which the back ends present by); none for a canvas of one's own.
    std::uint64_t* version = nullptr;
};

// Set pixel (x, y) to colour mod 16; a pixel off the canvas is ignored. The
// change counter is left alone: a caller that plots many points moves it
// once with canvas_touch.
inline void canvas_put(const Canvas& c, std::int32_t x, std::int32_t y, std::int32_t colour) {
    if (static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(c.w) &&
        static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(c.h)) {
        c.pix[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.w) +
              static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour & 15);
    }
}

// Move the change counter: the canvas has been drawn on.
inline void canvas_touch(const Canvas& c) {
    if (c.version != nullptr) {
        ++*c.version;
    }
}

// The whole canvas to colour 0.
void canvas_clear(const Canvas& c);
// LINE on a canvas, in colour.
void canvas_line(const Canvas& c, std::int32_t colour, std::int32_t x1, std::int32_t y1,
                 std::int32_t x2, std::int32_t y2);
// OUTTEXTXY on a canvas, in colour; a poster's captions at scale times the
// 8 x 8 font.
void canvas_text(const Canvas& c, std::int32_t colour, std::int32_t x, std::int32_t y,
                 std::string_view text, std::int32_t scale = 1);

// The framebuffer as a canvas, with the screen's change counter; an empty
// canvas while graphics are closed. Valid until the next INITGRAPH or
// CLOSEGRAPH.
Canvas screen_canvas();

// Pixels of a canvas of one's own.
struct CanvasImage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pix;
    CanvasImage() = default;
    CanvasImage(int width, int height)
        : w(width),
          h(height),
          pix(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}
    Canvas canvas() { return {pix.data(), w, h, nullptr}; }
};
