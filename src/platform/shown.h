// Where a back end shows the framebuffer in an output of its own size (a
// window, a canvas), the same for every back end:
//
// - Square pixels: the largest whole-number scale that fits, nearest
//   neighbour, letterboxed in the middle; every pixel an equal k x k block.
// - Non-square modes (640 x 350, 320 x 200, 720 x 348) are shown at 4:3: the
//   frame's width by 3/4 of it, times the largest whole number that fits.
//   Rows cannot all be equally tall there, so the frame is first scaled up
//   by whole numbers with nearest neighbour (kx across, the final width; ky
//   down, the smallest that reaches the final height), then linearly to the
//   4:3 rectangle: every source row keeps the same weight.
// - An output smaller than the picture at scale 1 gets the largest
//   rectangle of the shown aspect, scaled linearly.
#pragma once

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
ShownPlan plan_shown(int w, int h, bool nonsquare, int ow, int oh);

// The shown size at scale 1: the frame itself, or 4:3 at the frame's width.
void shown_size(int w, int h, bool nonsquare, int& sw, int& sh);
