// A picture as a value: everything a drawing needs to know of what it
// draws, made from the parameters and the screen layout alone. The sweeps,
// the axis grid and the erase take it (render/sweep.h, render/axis.h), so a
// caller can draw any picture, as often as it likes, without the picture
// cycle; GETPARAMS makes the picture cycle's one from program state.
#pragma once

#include <cstdint>

#include "common/consts.h"
#include "common/state.h"

struct Picture {
    // The parameters with their direction signs made +1 or -1 and the slice
    // pattern in normal form; im_b_twice_re_b and orbit are the rules.
    PictureParams params;
    FixedFrame frame;  // derived from params and layout.PLEN
    Layout layout;     // PLEN, VX0, VY0 of the screen drawn on

    bool operator==(const Picture&) const = default;
};

// The most samples a side of a poster's cube (render/poster.h); the
// program's own cube has at most PMAX.
constexpr std::int16_t kPosterMax = 2048;

// The screen layout of a mode whose largest x and y are maxx and maxy: the
// cube's edge in samples, as many as the screen holds up to most (PMAX, the
// program's cube, unless a poster asks for more), and where its view origin
// lies on the screen.
Layout screen_layout(std::int16_t maxx, std::int16_t maxy, std::int16_t most = PMAX);

// The samples a side of a poster's cube when the screen holds `holds`
// (screen_layout's PLEN up to kPosterMax) and the picture's edge is LEN
// units of its width. The cube of N samples spans (N - 1) * [LEN / N]
// units, [x] rounded, which strays from LEN as N grows; so beyond PMAX
// this is the largest N, up to holds, kPosterMax and LEN, whose cube spans
// the edge within one step, |(N - 1) * [LEN / N] - LEN| <= [LEN / N], or
// PMAX where none does. Up to PMAX it is as many as the screen holds, at
// most LEN.
std::int16_t poster_samples(std::int64_t LEN, std::int16_t holds);

// The picture of parameters p on a screen of layout l: the fixed-point frame
// for l.PLEN samples per edge and the normal form of the slice pattern.
Picture make_picture(PictureParams p, const Layout& l);

// The same picture at a width of bits, no narrower than its own: every
// value the same, exactly, in units of the new width.
PictureParams picture_at_width(PictureParams p, int bits);

// One of the four parameters of a sample over the cube: at sample (PX, PY,
// PZ) it is start + PX dx + PY dy + PZ dz, in units of the picture's width.
// A parameter on an axis steps along that axis alone; the fixed one does
// not step.
struct CubeParam {
    std::int64_t start = 0, dx = 0, dy = 0, dz = 0;

    bool operator==(const CubeParam&) const = default;
};
struct CubeParams {
    CubeParam AR, AI, BR, BI;  // Re a, Im a, Re b, Im b

    bool operator==(const CubeParams&) const = default;
};

// The parameter's name as the labels and messages write it: "Re a",
// "Im a", "Re b", "Im b".
const char* param_name(Param p);
// The direction of parameter at in p: XDIR, YDIR, ZDIR or im_b_dir (+1 or
// -1 once frame_of has run).
std::int16_t param_dir(const PictureParams& p, Param at);

// The parameters of the samples of pic: each of the three of its axes
// (Re a, Im a and Re b by default) from its start by its step along its
// axis, the fourth fixed at its start; with im_b_twice_re_b (Im b fixed)
// Im b twice Re b.
CubeParams cube_params(const Picture& pic);
