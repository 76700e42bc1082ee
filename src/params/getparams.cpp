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
#include "common/units.h"
#include "params/picture.h"
#include "params/presets.h"
#include "platform/graph.h"

namespace {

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
    f.XBEG = p.XBEG_R.units;
    p.XDIR = dir_sign(p.XDIR);
    f.YBEG = p.YBEG_R.units;
    p.YDIR = dir_sign(p.YDIR);
    f.ZBEG = p.ZBEG_R.units;
    p.ZDIR = dir_sign(p.ZDIR);
    f.TBEG = p.TBEG_R.units;
    f.LEN = p.LEN_R.units;
    // The step is the edge length divided as reals, then rounded: 287 / 82 =
    // 3.5 gives 4, not the 3 of an integer division. An edge below 8 gives
    // a step that fits every width.
    const auto step = [&](std::int16_t dir) {
        return step_units(f.LEN, PLEN, dir, p.precision).value_or(0);
    };
    f.XSTEP = step(p.XDIR);
    f.YSTEP = step(p.YDIR);
    f.ZSTEP = step(p.ZDIR);
    p.im_b_dir = dir_sign(p.im_b_dir);
    if (fixed_param(p.axes) != Param::ImB) {
        f.im_b_step = step(p.im_b_dir);
    }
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

std::int16_t poster_samples(std::int64_t LEN, std::int16_t holds) {
    const std::int64_t most =
        std::min<std::int64_t>({holds, kPosterMax, std::max<std::int64_t>(1, LEN)});
    if (holds <= PMAX) {
        return static_cast<std::int16_t>(most);
    }
    for (std::int64_t n = most; n > PMAX; --n) {
        // An edge below 8 at any width: the step and the span fit 64 bits.
        const std::int64_t step = step_units(LEN, static_cast<std::int32_t>(n), 1, 64).value_or(0);
        if (std::abs((n - 1) * step - LEN) <= step) {
            return static_cast<std::int16_t>(n);
        }
    }
    return static_cast<std::int16_t>(std::min<std::int64_t>(PMAX, most));
}

Picture make_picture(PictureParams p, const Layout& l) {
    Picture pic;
    pic.frame = frame_of(p, l.PLEN);
    p.SLICES = slice_norm(p.SLICES);
    pic.params = std::move(p);
    pic.layout = l;
    return pic;
}

PictureParams picture_at_width(PictureParams p, int bits) {
    for (Units* v : {&p.XBEG_R, &p.YBEG_R, &p.ZBEG_R, &p.TBEG_R, &p.LEN_R}) {
        v->units = widen_units(v->units, p.precision, bits);
    }
    p.precision = static_cast<std::int16_t>(bits);
    return p;
}

const char* param_name(Param p) {
    switch (p) {
        case Param::ReA:
            return "Re a";
        case Param::ImA:
            return "Im a";
        case Param::ReB:
            return "Re b";
        case Param::ImB:
            break;
    }
    return "Im b";
}

std::int16_t param_dir(const PictureParams& p, Param at) {
    return at == Param::ReA   ? p.XDIR
           : at == Param::ImA ? p.YDIR
           : at == Param::ReB ? p.ZDIR
                              : p.im_b_dir;
}

CubeParams cube_params(const Picture& pic) {
    const FixedFrame& f = pic.frame;
    const PictureAxes& axes = pic.params.axes;
    // Each parameter from its start by its step along the axis it lies on.
    const auto along = [&](Param p, std::int64_t start, std::int64_t step) {
        CubeParam c;
        c.start = start;
        c.dx = axes.x == p ? step : 0;
        c.dy = axes.y == p ? step : 0;
        c.dz = axes.z == p ? step : 0;
        return c;
    };
    CubeParams c;
    c.AR = along(Param::ReA, f.XBEG, f.XSTEP);
    c.AI = along(Param::ImA, f.YBEG, f.YSTEP);
    c.BR = along(Param::ReB, f.ZBEG, f.ZSTEP);
    c.BI = along(Param::ImB, f.TBEG, f.im_b_step);
    if (pic.params.im_b_twice_re_b) {
        // Im b = 2 Re b, sample by sample (picture 3); Im b is then fixed.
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
