// The seven built-in presets, the fixed-point frame derived from a preset and
// the screen layout, and the normal form of the slice pattern.
#include "params/getparams.h"

#include "common/consts.h"
#include "common/fixed.h"
#include "common/numstr.h"
#include "common/pstr.h"
#include "common/round.h"
#include "platform/graph.h"

namespace {

// Pictures 1, 3 and 7 start from the same row; picture 3 differs only in the
// renderer (imaginary part of b twice its real part), picture 7 in ITERMIN and
// in the renderer (orbit from b).
PictureParams preset_base() {
    PictureParams p;
    p.XBEG_R = -1.25;
    p.XDIR = 1;
    p.YBEG_R = -1.25;
    p.YDIR = 1;
    p.ZBEG_R = 1.25;
    p.ZDIR = -1;
    p.TBEG_R = 0;
    p.LEN_R = 2.5;
    p.ITERMAX = 11;
    p.ITERMIN = 9;
    p.FILLED = true;
    p.COLSTEP = 1;
    p.SLICES = "";
    return p;
}

// Pictures 5 and 6: a small cube near a = 0.7 - 0.17i, differing only in the
// slice pattern.
PictureParams preset_zoom() {
    PictureParams p;
    p.XBEG_R = 0.7;
    p.XDIR = 1;
    p.YBEG_R = -0.17;
    p.YDIR = 1;
    p.ZBEG_R = 0;
    p.ZDIR = 1;
    p.TBEG_R = 0;
    p.LEN_R = 0.07;
    p.ITERMAX = 50;
    p.ITERMIN = 9;
    p.FILLED = false;
    p.COLSTEP = 5;
    p.SLICES = "";
    return p;
}

// A real start value or length as a fixed-point value: [r * 4096], stored in
// 16 bits (every preset value fits).
std::int16_t to_fix(double r) {
    return narrow16(round_half(r * static_cast<double>(NORM)));
}

// A direction sign as the renderer reads it: -1 when negative, else +1.
std::int16_t dir_sign(std::int16_t dir) {
    return dir < 0 ? -1 : 1;
}

}  // namespace

PictureParams preset(int n) {
    PictureParams p;
    switch (n) {
        case 2:
            p = preset_base();
            p.XBEG_R = 1.25;
            p.XDIR = -1;
            p.YBEG_R = 1.25;
            p.YDIR = -1;
            p.TBEG_R = 1.37;
            p.ITERMIN = 7;
            break;
        case 4:
            p = preset_base();
            p.XBEG_R = -0.25;
            p.YBEG_R = -1.0;
            p.ZBEG_R = 0.25;
            p.LEN_R = 1.5;
            p.ITERMAX = 14;
            p.ITERMIN = 5;
            p.SLICES = std::string(8, '*') + std::string(15, '-');
            break;
        case 5:
            p = preset_zoom();
            break;
        case 6:
            p = preset_zoom();
            p.SLICES = std::string(5, '*') + std::string(51, '-');
            break;
        case 7:
            p = preset_base();
            p.ITERMIN = 7;
            break;
        default:
            // 1 and 3; a number outside the table gets preset 1, as in GETPARAMS.
            p = preset_base();
            break;
    }
    return p;
}

FixedFrame frame_of(PictureParams& p, std::int16_t PLEN) {
    FixedFrame f;
    f.XBEG = to_fix(p.XBEG_R);
    p.XDIR = dir_sign(p.XDIR);
    f.YBEG = to_fix(p.YBEG_R);
    p.YDIR = dir_sign(p.YDIR);
    f.ZBEG = to_fix(p.ZBEG_R);
    p.ZDIR = dir_sign(p.ZDIR);
    f.TBEG = to_fix(p.TBEG_R);
    f.LEN = to_fix(p.LEN_R);
    // The step is the edge length divided as reals, then rounded: 287 / 82 =
    // 3.5 gives 4, not the 3 of an integer division.
    const std::int32_t step = round_half(static_cast<double>(f.LEN) / static_cast<double>(PLEN));
    f.XSTEP = narrow16(p.XDIR * step);
    f.YSTEP = narrow16(p.YDIR * step);
    f.ZSTEP = narrow16(p.ZDIR * step);
    return f;
}

std::string slice_norm(std::string_view pattern) {
    // A pattern is a length-counted string: only its first 255 characters
    // exist, so a "/" beyond them is not the last character.
    std::string s(pattern.empty() ? std::string_view("*") : pattern.substr(0, kStrMax));
    if (s.back() == '/') {
        // Use the pattern once from the bottom up and skip every slice above it.
        s.pop_back();
        s.resize(kStrMax, '-');
    }
    for (char& c : s) {
        const auto code = static_cast<unsigned char>(c);
        c = (code <= 32 || c == '-' || c == '_') ? '-' : '*';
    }
    return s;
}

void GETPARAMS() {
    if (run_state.PICNUM < 1 || run_state.PICNUM > 7) {
        run_state.PICNUM = 1;
    }
    picture_state.params = preset(run_state.PICNUM);
    picture_state.frame = frame_of(picture_state.params, once_state.layout.PLEN);
    picture_state.params.SLICES = slice_norm(picture_state.params.SLICES);
    SETCOLOR(COLAXIS);
    OUTTEXTXY(0, 0, str_cat("Bild ", NUMSTR(run_state.PICNUM, 1, 0)));
}
