// The picture of the picture cycle, the fixed-point frame derived from its
// parameters and the screen layout, and the normal form of the slice pattern.
#include "params/getparams.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "common/consts.h"
#include "common/fixed.h"
#include "common/numstr.h"
#include "common/pstr.h"
#include "common/round.h"
#include "params/picture.h"
#include "params/presets.h"
#include "platform/graph.h"

namespace {

// A real start value or length as a fixed-point value: [r * 4096], stored in
// 16 bits (every preset value fits, and a picture file is read only when
// all of its values do).
std::int16_t to_fix(double r) {
    return narrow16(round_half(r * static_cast<double>(NORM)));
}

// A direction sign as the renderer reads it: -1 when negative, else +1.
std::int16_t dir_sign(std::int16_t dir) {
    return dir < 0 ? -1 : 1;
}

}  // namespace

PictureParams preset(int n) {
    // A number outside the table gets preset 1, as in GETPARAMS.
    return kPresets[n >= 1 && n <= 7 ? static_cast<std::size_t>(n - 1) : 0];
}

std::span<const PictureParams> picture_list() {
    if (once_state.pictures.empty()) {
        return kPresets;
    }
    return once_state.pictures;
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

Layout screen_layout(std::int16_t maxx, std::int16_t maxy, std::int16_t most) {
    const std::int32_t n = std::min<std::int32_t>(maxx, maxy);
    std::int32_t plen = (n + 1) / 2 - 2;
    if (plen > most) {
        plen = most;
    }
    Layout l;
    l.PLEN = narrow16(plen);
    l.VX0 = narrow16((static_cast<std::int32_t>(maxx) + 1) / 2 - plen);
    l.VY0 = narrow16((static_cast<std::int32_t>(maxy) + 1) / 2 + plen / 2);
    return l;
}

std::int16_t poster_samples(std::int16_t LEN, std::int16_t holds) {
    const std::int32_t most =
        std::min<std::int32_t>({holds, kPosterMax, std::max<std::int32_t>(1, LEN)});
    if (holds <= PMAX) {
        return narrow16(most);
    }
    for (std::int32_t n = most; n > PMAX; --n) {
        const std::int32_t step = round_half(static_cast<double>(LEN) / static_cast<double>(n));
        if (std::abs((n - 1) * step - LEN) <= step) {
            return narrow16(n);
        }
    }
    return narrow16(std::min<std::int32_t>(PMAX, most));
}

Picture make_picture(PictureParams p, const Layout& l) {
    Picture pic;
    pic.frame = frame_of(p, l.PLEN);
    p.SLICES = slice_norm(p.SLICES);
    pic.params = std::move(p);
    pic.layout = l;
    return pic;
}

CubeParams cube_params(const Picture& pic) {
    const FixedFrame& f = pic.frame;
    CubeParams c;
    c.AR = {f.XBEG, f.XSTEP, 0, 0};
    c.AI = {f.YBEG, 0, f.YSTEP, 0};
    c.BR = {f.ZBEG, 0, 0, f.ZSTEP};
    c.BI = {f.TBEG, 0, 0, 0};
    if (pic.params.im_b_twice_re_b) {
        // Im b = 2 Re b, sample by sample (picture 3).
        c.BI = {2 * c.BR.start, 2 * c.BR.dx, 2 * c.BR.dy, 2 * c.BR.dz};
    }
    return c;
}

Picture current_picture() {
    return {picture_state.params, picture_state.frame, once_state.layout};
}

void GETPARAMS() {
    const std::span<const PictureParams> pictures = picture_list();
    if (run_state.PICNUM < 1 || run_state.PICNUM > std::ssize(pictures)) {
        run_state.PICNUM = 1;
    }
    Picture pic =
        make_picture(pictures[static_cast<std::size_t>(run_state.PICNUM - 1)], once_state.layout);
    picture_state.params = std::move(pic.params);
    picture_state.frame = pic.frame;
    SETCOLOR(COLAXIS);
    OUTTEXTXY(0, 0, str_cat("Bild ", NUMSTR(run_state.PICNUM, 1, 0)));
}
