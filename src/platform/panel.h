// Explore mode's panel: a picture of its own beside the framebuffer (the
// Julia set of the sample under the pointer), which the back ends show to
// the right of the picture, outside the framebuffer, as they show the
// status strip below it: a saved screen and the render tool's pictures
// stay as they are. The window grows for it.
//
// The panel is a square as high as the picture is shown (the framebuffer's
// height, or 3/4 of its width in the modes shown at 4:3), so that its
// pixels are square. Its pixels are colour indices: 0 ... 15 the screen's
// colours, and two of its own for the critical orbits drawn over it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

constexpr int kPanelColours = 18;
constexpr std::uint8_t kPanelMinusA = 16;  // the orbit of -a: yellow
constexpr std::uint8_t kPanelPlusA = 17;   // the orbit of +a: cyan

// The colour of panel index i (0 ... 63 components): the screen's for 0
// ... 15, the orbits' own for 16 and 17, which no picture uses.
Rgb panel_colour(int index);

// A panel's pixels: w x h colour indices, row-major.
struct PanelImage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pix;
    PanelImage() = default;
    PanelImage(int width, int height)
        : w(width),
          h(height),
          pix(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}
    bool operator==(const PanelImage&) const = default;
};

// The panel on or off. Set before INITGRAPH, it gives the window room for
// the panel; later changes grow or shrink the window. Off drops the image.
void panel_open(bool on);
bool panel_is_open();
// The panel's side in pixels while it is open and graphics are on: the
// shown height of the framebuffer; else 0.
int panel_side();
// The image to show (panel_side() a side, or it is shown scaled to it); an
// open panel shows black until the first.
void panel_show(PanelImage image);
const PanelImage& panel_image();
// Grows with every panel_open that changed it and every panel_show; back
// ends show the panel anew when it moved.
std::uint64_t panel_version();

// Closed, no image (core_reset calls it).
void panel_reset();
