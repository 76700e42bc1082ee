// The view of explore mode and its moves: a view is one picture, the
// thirteen parameters and two rules of a picture file, and every move is a
// pure function from the view before to the view after, or a refusal with
// its reason. docs/explore.md describes the lattice and the limits.
#pragma once

#include <cstdint>
#include <string>

#include "common/state.h"

// The four dimensions a view moves along: its four parameters, three of
// them along x, y and z of the cube, the fourth fixed.
using ViewAxis = Param;

// Which parameter lies along each axis of the cube (x: the sample index PX,
// y: PY, z: PZ, the slices) and which one is fixed for the whole cube.
struct ViewAxes {
    ViewAxis x = ViewAxis::ReA, y = ViewAxis::ImA, z = ViewAxis::ReB, fixed = ViewAxis::ImB;
};
// The axes of v (its key axes), with the fixed one.
ViewAxes view_axes(const PictureParams& v);

// The three axes of the cube, which the turns are about.
enum class CubeAxis { X, Y, Z };

// The parameter's name as the README writes it: "Re a", "Im a", "Re b", "Im b".
const char* axis_name(ViewAxis axis);
// The start value of a parameter of v in units of its width, and its
// direction (+1 or -1).
std::int64_t begin_units(const PictureParams& v, ViewAxis axis);
std::int32_t axis_dir(const PictureParams& v, ViewAxis axis);

// The shortest decimal that reads back as units of a width of bits, as a
// picture file reads a decimal: at 16 bits 1032 units (0.251953125) is
// "0.252", -5120 is "-1.25", 0 is "0" (at most 4 decimals, since 1/10000
// is finer than a unit).
std::string unit_text(std::int64_t units, int bits);

// Where a move or zoom left the view: the new view, or the old one and why
// not (a short text for the status line).
struct ViewChange {
    PictureParams view;
    std::string refused;  // empty: the change was made
};

// A sample of the cube by its indices, 0 ... PLEN - 1 on each axis.
struct SampleIndex {
    std::int16_t PX = 0, PY = 0, PZ = 0;
};

// A move of the cube by whole samples along x, y and z: the sample at index
// i of an axis is at index i + by afterwards, so the picture moves with it.
struct SampleShift {
    std::int32_t PX = 0, PY = 0, PZ = 0;
    bool operator==(const SampleShift&) const = default;
};

// The three faces of the cube that face the viewer: the top slice (x and
// y), the face of the first sample on y (x and z, the left one on the
// screen) and that of the last sample on x (y and z, the right one).
enum class CubeFace { Top, Left, Right };

// The shift that moves the samples of face by (dx, dy) pixels on the
// screen, as near as whole samples come: the projection puts a sample at
// x = PX + PY, y = (PX - PY) / 2 - PZ, so on the top a pixel to the right
// is half a sample along x and along y, on the left face one along x.
SampleShift face_shift(CubeFace face, int dx, int dy);

// The step between two samples of v, in units of its width, for PLEN
// samples a side (as the drawing computes it).
std::int64_t view_step(const PictureParams& v, std::int16_t PLEN);
// Sample steps in a tenth of the edge (one grid square): PLEN / 10 rounded,
// at least 1.
std::int32_t tenth_steps(std::int16_t PLEN);

// Why v cannot be drawn and saved, empty when it can: a start value or the
// edge outside its width, a sample of the cube outside the range at any
// cube size a picture file allows, or no whole unit between two samples.
std::string view_fault(const PictureParams& v, std::int16_t PLEN);

// axis up (sign +1) or down (-1) by a tenth of the edge, or by one sample
// step when fine.
ViewChange move_view(const PictureParams& v, ViewAxis axis, int sign, bool fine, std::int16_t PLEN);
// The cube moved by whole samples (every parameter of an axis by a whole
// number of steps, so the samples stay on the lattice).
ViewChange shift_view(const PictureParams& v, SampleShift by, std::int16_t PLEN);
// The cube moved so that sample at lies at its centre, index (PLEN - 1) / 2
// on every axis.
ViewChange centre_view(const PictureParams& v, SampleIndex at, std::int16_t PLEN);
// Edge halved (in) or doubled, about the centre of the cube. Where a step
// would be finer than a unit of v's width, the view goes on at the next
// width (16, 32, 64 bits), every value converted exactly; at 64 bits the
// zoom is refused.
ViewChange zoom_view(const PictureParams& v, bool in, std::int16_t PLEN);
// Edge halved or doubled about sample about, which keeps its indices and so
// its place on the screen; to the next width as zoom_view goes.
ViewChange zoom_view_about(const PictureParams& v, bool in, SampleIndex about, std::int16_t PLEN);
// The cube turned a quarter about one of its axes, with the same samples
// (the same lattice, seen from another side): the parameters of the two
// other axes trade places, and the one that comes to run the other way
// starts from the sample that was its last. In the order x, y, z, x, sign
// +1 turns the first of the two onto the second (about z: x onto y, and
// y's parameter runs back along x), -1 the second onto the first. Four
// turns one way, or one each way, give v back exactly; the turns reach
// all 24 ways the cube can stand.
ViewChange turn_view(const PictureParams& v, CubeAxis about, int sign, std::int16_t PLEN);
// The parameter fixed fixed, at its value at the middle sample of its
// axis ((PLEN - 1) / 2), and the one fixed before on that axis in its
// place, its value at the middle sample; v itself where it is fixed
// already. Refused where Im b is twice Re b and would come onto an axis.
ViewChange fix_view(const PictureParams& v, ViewAxis fixed, std::int16_t PLEN);
// Iteration limit doubled (up) or halved within 1 ... 32767 (1 000 000 at
// 32 and 64 bits); the lowest plotted count stays, but never above the
// limit.
ViewChange iterations_view(const PictureParams& v, bool up);
// The lowest plotted count up or down by one, within 0 ... the limit.
ViewChange lowest_view(const PictureParams& v, bool up);
// Colour step up or down by one, within 1 ... 32767.
ViewChange colour_step_view(const PictureParams& v, bool up);
// filled switched.
PictureParams filled_view(const PictureParams& v);
// The next orbit rule: from -a, from +a, both, from b, from -a again.
PictureParams orbit_view(const PictureParams& v);
