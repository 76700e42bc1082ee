// Where a back end shows the framebuffer in an output of its own size (a
// window, a canvas), the same for every back end:
//
// - The shown size is the frame itself for square pixels, and 4:3 at the
//   frame's width for the non-square modes (640 x 350, 320 x 200, 720 x 348).
// - Fill (the default): the largest rectangle of the shown aspect that fits,
//   letterboxed in the middle, so on a wide screen the picture fills the
//   height. Integer: the largest whole multiple of the shown size that
//   fits, with black borders. An output smaller than the shown size gets
//   the largest rectangle in either mode.
// - A rectangle that is a whole multiple of the frame across and down is
//   drawn by nearest neighbour, every pixel an equal block. Any other is
//   first scaled up by whole numbers with nearest neighbour (kx across, ky
//   down, the smallest that reach the final size), then linearly down to the
//   rectangle: every source row and column keeps the same weight.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// How the picture is laid into an output that is no whole multiple of it.
enum class ScaleMode {
    Fill,     // as large as the output allows at its shown aspect (full height
              // on a wide screen), smoothed where that is no whole multiple
    Integer,  // the largest whole multiple, black borders around it
};

struct ShownRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct ShownPlan {
    ShownRect dst;        // the picture's rectangle in the output; the rest is black
    int kx = 1, ky = 1;   // whole-number prescale (nearest neighbour)
    bool smooth = false;  // linear from the prescaled frame to dst
};

// How a w x h frame (non-square pixels when nonsquare) is laid into an
// output of ow x oh pixels; an empty dst when either is empty.
ShownPlan plan_shown(int w, int h, bool nonsquare, int ow, int oh,
                     ScaleMode mode = ScaleMode::Fill);

// The shown size at scale 1: the frame itself, or 4:3 at the frame's width.
void shown_size(int w, int h, bool nonsquare, int& sw, int& sh);

// Where an output of ow x oh puts a picture of shown size sw x sh,
// explore mode's status strip of strip_h rows below it (the window's; the
// page shows it as text, 0) and the Julia panel of panel_side columns
// beside it (platform/panel.h). Without a panel the picture's part is the
// output's rows above the strip, in proportion. With one, the three are
// laid out together as one rectangle of their shown aspect, as plan_shown
// lays a picture (by mode), the picture's part its left, the panel's its
// right, the strip the rows below both. The picture is laid into its part
// by plan_shown, the panel as the largest square of its part, centred.
struct ShownAreas {
    ShownRect picture;
    ShownRect panel;  // empty without a panel
    int strip_top = 0, strip_bottom = 0;
};
ShownAreas plan_areas(int sw, int sh, int strip_h, int panel_side, int ow, int oh,
                      ScaleMode mode = ScaleMode::Fill);
// Of total, the part of a next to b, in proportion, rounded down: the rows
// of a picture above a strip, the columns of a picture beside a panel.
int share_of(int total, int a, int b);

// A component of the colour table (0 ... 63) as 8 bits: (v << 2) | (v >> 4),
// so 0 stays 0 and 63 becomes 255; the window, the page and the PNG files
// show the same colours.
std::uint8_t colour_8bit(int v);

// Saved screens are numbered: prefix-0001.png, prefix-0002.png, ... up to
// kScreenNumberMax, in the window's folder as in the page's downloads.
constexpr std::string_view kScreenPrefix = "cubic3d";
constexpr unsigned kScreenNumberMax = 999999;
std::string numbered_name(std::string_view prefix, unsigned n);

// While the program draws, a back end shows the framebuffer at most once a
// period and so rarely that showing takes at most a twentieth of the
// drawing's time: no sooner than 19 times what showing cost after since,
// the moment it last showed or the program last came back from a wait.
// since zero: never shown, so at once.
bool redraw_due(std::chrono::steady_clock::time_point since,
                std::chrono::steady_clock::duration period,
                std::chrono::steady_clock::duration cost,
                std::chrono::steady_clock::time_point now);
