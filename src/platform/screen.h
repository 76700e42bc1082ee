// Read access to the framebuffer and its colours, for the back ends, the
// PNG writer and tests. Valid between INITGRAPH and CLOSEGRAPH (width and
// height are 0 outside).
#pragma once

#include <cstdint>

struct Rgb {
    std::uint8_t r, g, b;  // 0 ... 63 each, as the colour table holds them
};

// Framebuffer size in pixels.
int screen_width();
int screen_height();
// Row-major colour indices, screen_width() * screen_height() bytes.
const std::uint8_t* screen_pixels();
// The colour index at (x, y) (0 outside the screen).
std::uint8_t screen_pixel(int x, int y);
// The colour that colour index i shows on this adapter (0 ... 63 components).
// Modes with fewer than 16 colours keep every non-zero index visible.
Rgb screen_colour(int index);
// Grows at every drawing operation and every change of colours (by one per
// call, whether or not a pixel changed); back ends present when it moved. A
// plain counter: the graphics core is used from one thread only.
std::uint64_t screen_version();
// True when the mode's pixels are not square (shown at 4:3).
bool screen_nonsquare();

// Adapter emulation: a custom screen of w x h pixels with 16 colours, used by
// the render tool before DETECTGRAPH (VGA is reported with this size, and
// INITGRAPH(VGA, VGAHI) opens it; above 32768 pixels either way it fails with
// GRINVALIDMODE). A size of 0 or below returns to the emulated adapter.
void screen_custom(int w, int h);
