#include "explore/view.h"

#include <algorithm>
#include <optional>

#include "common/fixed.h"
#include "common/round.h"
#include "common/units.h"
#include "common/width.h"
#include "params/picture.h"
#include "params/picture_file.h"

namespace {

// The start value of a parameter of v.
Units& begin_of(PictureParams& v, ViewAxis axis) {
    switch (axis) {
        case ViewAxis::ReA:
            return v.XBEG_R;
        case ViewAxis::ImA:
            return v.YBEG_R;
        case ViewAxis::ReB:
            return v.ZBEG_R;
        case ViewAxis::ImB:
            break;
    }
    return v.TBEG_R;
}

// The direction of a parameter of v.
std::int16_t& dir_of(PictureParams& v, ViewAxis axis) {
    switch (axis) {
        case ViewAxis::ReA:
            return v.XDIR;
        case ViewAxis::ImA:
            return v.YDIR;
        case ViewAxis::ReB:
            return v.ZDIR;
        case ViewAxis::ImB:
            break;
    }
    return v.im_b_dir;
}

// The parameter on axis k of axes.
Param& on_axis(PictureAxes& axes, CubeAxis k) {
    return k == CubeAxis::X ? axes.x : k == CubeAxis::Y ? axes.y : axes.z;
}

std::string range_reason(const char* name) {
    return std::string("refused: ") + name + " would leave the range -8 ... 8";
}

ViewChange refuse(const PictureParams& v, std::string why) {
    return {v, std::move(why)};
}

// new_view if it can be drawn, else v with the reason.
ViewChange checked(const PictureParams& v, const PictureParams& new_view, std::int16_t PLEN) {
    std::string why = view_fault(new_view, PLEN);
    if (!why.empty()) {
        return refuse(v, std::move(why));
    }
    return {new_view, {}};
}

// The finest step of v's width, as the refusals say it; at 64 bits, the
// widest, the end of zooming in.
std::string finest_reason(const PictureParams& v) {
    const int F = width_fraction(v.precision);
    return "refused: the step between samples would be below " +
           (v.precision == 16 ? std::string("1/4096") : "2^-" + std::to_string(F)) +
           ", the finest" +
           (v.precision == 64 ? " of 64 bits, the widest arithmetic there is" : "");
}

// x / d rounded to the nearest integer, an exact half away from zero (d > 0).
Int128 round_div(Int128 x, Int128 d) {
    const Int128 m = x < 0 ? -x : x;
    const Int128 q = (2 * m + d) / (2 * d);
    return x < 0 ? -q : q;
}

// The zoomed edge in units: halved (rounded) or doubled; nullopt with the
// reason when it leaves the width or gives no whole unit between samples.
std::optional<std::int64_t> zoomed_edge(const PictureParams& v, bool in, std::int16_t PLEN,
                                        std::string& why) {
    const std::int64_t LEN = v.LEN_R.units;
    const Int128 edge = in ? round_div(LEN, 2) : 2 * Int128{LEN};
    if (!in && !fits_width(edge, v.precision)) {
        why = "refused: the edge would reach 8, the end of the range";
        return std::nullopt;
    }
    if (in && round_div(edge, PLEN) < 1) {
        why = finest_reason(v);
        return std::nullopt;
    }
    return static_cast<std::int64_t>(edge);
}

// v's value, from begin by n steps of dir step, when it fits v's width.
std::optional<std::int64_t> stepped(const PictureParams& v, std::int64_t begin, std::int64_t n,
                                    std::int32_t dir, std::int64_t step) {
    const Int128 at = Int128{begin} + Int128{n} * dir * step;
    if (!fits_width(at, v.precision)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(at);
}

ViewChange zoom_with(const PictureParams& v, bool in, std::int16_t PLEN,
                     const std::optional<SampleIndex>& about) {
    std::string why;
    const std::optional<std::int64_t> edge = zoomed_edge(v, in, PLEN, why);
    if (!edge) {
        if (in && v.precision < 64 && view_step(v, PLEN) >= 1) {
            // The width's finest step is reached: the same view at the next
            // width, every value exactly the same, zooms on. Its picture
            // changes a little, as products round at another place.
            const ViewChange c = zoom_with(picture_at_width(v, 2 * v.precision), in, PLEN, about);
            return c.refused.empty() ? c : refuse(v, c.refused);
        }
        return refuse(v, why);
    }
    PictureParams w = v;
    w.LEN_R.units = *edge;
    const std::int64_t old_step = view_step(v, PLEN);
    const std::int64_t new_step = view_step(w, PLEN);
    const ViewAxes along = view_axes(v);
    const ViewAxis axes[3] = {along.x, along.y, along.z};
    const std::int16_t index[3] = {about ? about->PX : std::int16_t{0},
                                   about ? about->PY : std::int16_t{0},
                                   about ? about->PZ : std::int16_t{0}};
    for (int k = 0; k < 3; ++k) {
        const std::int32_t dir = axis_dir(v, axes[k]);
        Units& new_begin = begin_of(w, axes[k]);
        const std::int64_t begin = new_begin.units;
        Int128 to = 0;
        if (about) {
            // The sample under the pointer stays where it is, on its own
            // lattice point.
            to = Int128{begin} + Int128{dir} * index[k] * (Int128{old_step} - new_step);
        } else {
            // About the centre, (PLEN - 1) / 2 samples in, then onto the
            // lattice of the new step through the old first sample: when
            // one step divides the other, every sample of the coarser view
            // is a sample of the finer one.
            const Int128 k_steps = round_div(
                Int128{dir} * (PLEN - 1) * (Int128{old_step} - new_step), 2 * Int128{new_step});
            to = Int128{begin} + k_steps * new_step;
        }
        if (!fits_width(to, v.precision)) {
            return refuse(v, range_reason(axis_name(axes[k])));
        }
        new_begin.units = static_cast<std::int64_t>(to);
    }
    return checked(v, w, PLEN);
}

}  // namespace

ViewAxes view_axes(const PictureParams& v) {
    return {v.axes.x, v.axes.y, v.axes.z, fixed_param(v.axes)};
}

const char* axis_name(ViewAxis axis) {
    return param_name(axis);
}

std::int64_t begin_units(const PictureParams& v, ViewAxis axis) {
    PictureParams w = v;
    return begin_of(w, axis).units;
}

std::int32_t axis_dir(const PictureParams& v, ViewAxis axis) {
    return param_dir(v, axis) < 0 ? -1 : 1;
}

std::string unit_text(std::int64_t units, int bits) {
    return decimal_of_units(units, bits);
}

std::int64_t view_step(const PictureParams& v, std::int16_t PLEN) {
    return step_units(v.LEN_R.units, PLEN, 1, v.precision).value_or(0);
}

std::int32_t tenth_steps(std::int16_t PLEN) {
    return std::max(1, round_half(PLEN / 10.0));
}

std::string view_fault(const PictureParams& v, std::int16_t PLEN) {
    const std::int64_t LEN = v.LEN_R.units;
    if (LEN < 1 || !fits_width(LEN, v.precision)) {
        return "refused: the edge must lie above 0 and below 8";
    }
    if (view_step(v, PLEN) < 1) {
        return finest_reason(v);
    }
    for (const ViewAxis axis : {ViewAxis::ReA, ViewAxis::ImA, ViewAxis::ReB, ViewAxis::ImB}) {
        if (!fits_width(begin_units(v, axis), v.precision)) {
            return range_reason(axis_name(axis));
        }
    }
    if (const std::optional<RangeFault> f = picture_range_fault(v)) {
        switch (f->axis) {
            case RangeFault::Axis::ReA:
                return range_reason("Re a");
            case RangeFault::Axis::ImA:
                return range_reason("Im a");
            case RangeFault::Axis::ReB:
                return range_reason("Re b");
            case RangeFault::Axis::ImB:
                return range_reason("Im b");
            case RangeFault::Axis::ImBTwiceReB:
                return range_reason("Im b (twice Re b)");
        }
    }
    return {};
}

ViewChange move_view(const PictureParams& v, ViewAxis axis, int sign, bool fine,
                     std::int16_t PLEN) {
    if (axis == ViewAxis::ImB && v.im_b_twice_re_b) {
        return refuse(v, "refused: Im b is twice Re b in this picture (im_b_twice_re_b)");
    }
    PictureParams w = v;
    Units& moved = begin_of(w, axis);
    // Whole sample steps, so that the moved view's samples lie on the
    // lattice of the view before.
    const std::optional<std::int64_t> begin =
        stepped(v, moved.units, sign * (fine ? 1 : tenth_steps(PLEN)), 1, view_step(v, PLEN));
    if (!begin) {
        return refuse(v, range_reason(axis_name(axis)));
    }
    moved.units = *begin;
    return checked(v, w, PLEN);
}

ViewChange turn_view(const PictureParams& v, CubeAxis about, int sign, std::int16_t PLEN) {
    if (sign == 0) {
        return {v, {}};
    }
    // The two other axes in the order x, y, z, x: sign +1 turns the first
    // onto the second.
    const int a = static_cast<int>(about);
    const auto u = static_cast<CubeAxis>((a + 1) % 3), w = static_cast<CubeAxis>((a + 2) % 3);
    PictureParams t = v;
    const Param pu = on_axis(t.axes, u), pw = on_axis(t.axes, w);
    // The parameter that comes to run the other way starts at the sample
    // that was its last, so the samples stay those of the cube before.
    const Param back = sign > 0 ? pw : pu;
    const std::int32_t dir = axis_dir(v, back);
    const Int128 last = Int128{begin_units(v, back)} + Int128{PLEN - 1} * dir * view_step(v, PLEN);
    if (!fits_width(last, v.precision)) {
        return refuse(v, range_reason(axis_name(back)));
    }
    begin_of(t, back).units = static_cast<std::int64_t>(last);
    dir_of(t, back) = static_cast<std::int16_t>(-dir);
    on_axis(t.axes, u) = pw;
    on_axis(t.axes, w) = pu;
    return checked(v, t, PLEN);
}

ViewChange fix_view(const PictureParams& v, ViewAxis fixed, std::int16_t PLEN) {
    PictureParams t = v;
    const Param was = fixed_param(v.axes);
    if (fixed == was) {
        return {v, {}};
    }
    if (was == ViewAxis::ImB && v.im_b_twice_re_b) {
        return refuse(v, "refused: Im b is twice Re b in this picture (im_b_twice_re_b)");
    }
    // The parameter that comes to be fixed keeps its value at the middle
    // sample of its axis, and the one that was fixed takes that axis with
    // its old value at the middle sample: the cube is the plane through
    // the middle of the one before, spread out along the fourth dimension.
    const std::int64_t step = view_step(v, PLEN);
    const std::int32_t middle = (PLEN - 1) / 2;
    const Int128 kept = Int128{begin_units(v, fixed)} + Int128{middle} * axis_dir(v, fixed) * step;
    const Int128 from = Int128{begin_units(v, was)} - Int128{middle} * axis_dir(v, was) * step;
    if (!fits_width(kept, v.precision)) {
        return refuse(v, range_reason(axis_name(fixed)));
    }
    if (!fits_width(from, v.precision)) {
        return refuse(v, range_reason(axis_name(was)));
    }
    begin_of(t, fixed).units = static_cast<std::int64_t>(kept);
    begin_of(t, was).units = static_cast<std::int64_t>(from);
    for (const CubeAxis k : {CubeAxis::X, CubeAxis::Y, CubeAxis::Z}) {
        if (on_axis(t.axes, k) == fixed) {
            on_axis(t.axes, k) = was;
        }
    }
    return checked(v, t, PLEN);
}

SampleShift face_shift(CubeFace face, int dx, int dy) {
    const double half = dx / 2.0;
    switch (face) {
        case CubeFace::Top:
            return {round_half(half + dy), round_half(half - dy), 0};
        case CubeFace::Left:
            return {dx, 0, round_half(half - dy)};
        case CubeFace::Right:
            break;
    }
    return {0, dx, round_half(-half - dy)};
}

ViewChange shift_view(const PictureParams& v, SampleShift by, std::int16_t PLEN) {
    const ViewAxes axes = view_axes(v);
    const std::int64_t step = view_step(v, PLEN);
    PictureParams w = v;
    for (const auto& [axis, n] :
         {std::pair{axes.x, by.PX}, std::pair{axes.y, by.PY}, std::pair{axes.z, by.PZ}}) {
        const std::optional<std::int64_t> begin =
            stepped(v, begin_units(v, axis), -n, axis_dir(v, axis), step);
        if (!begin) {
            return refuse(v, range_reason(axis_name(axis)));
        }
        begin_of(w, axis).units = *begin;
    }
    return checked(v, w, PLEN);
}

ViewChange centre_view(const PictureParams& v, SampleIndex at, std::int16_t PLEN) {
    const std::int32_t mid = (PLEN - 1) / 2;
    return shift_view(v, {mid - at.PX, mid - at.PY, mid - at.PZ}, PLEN);
}

ViewChange zoom_view(const PictureParams& v, bool in, std::int16_t PLEN) {
    return zoom_with(v, in, PLEN, std::nullopt);
}

ViewChange zoom_view_about(const PictureParams& v, bool in, SampleIndex about, std::int16_t PLEN) {
    return zoom_with(v, in, PLEN, about);
}

ViewChange iterations_view(const PictureParams& v, bool up) {
    const std::int32_t most = width_iter_max(v.precision);
    if (up ? v.ITERMAX >= most : v.ITERMAX <= 1) {
        return refuse(v, up ? "refused: iter_max is at most " + std::to_string(most)
                            : "refused: iter_max is at least 1");
    }
    PictureParams w = v;
    w.ITERMAX = up ? std::min(2 * v.ITERMAX, most) : v.ITERMAX / 2;
    // The lowest plotted count stays, unless the limit falls below it.
    w.ITERMIN = std::min(v.ITERMIN, w.ITERMAX);
    return {w, {}};
}

ViewChange lowest_view(const PictureParams& v, bool up) {
    if (up ? v.ITERMIN >= v.ITERMAX : v.ITERMIN <= 0) {
        return refuse(v, up ? "refused: iter_min is at most iter_max (I raises it)"
                            : "refused: iter_min is at least 0");
    }
    PictureParams w = v;
    w.ITERMIN = v.ITERMIN + (up ? 1 : -1);
    return {w, {}};
}

ViewChange colour_step_view(const PictureParams& v, bool up) {
    if (up ? v.COLSTEP >= kFixMax : v.COLSTEP <= 1) {
        return refuse(
            v, up ? "refused: colour_step is at most 32767" : "refused: colour_step is at least 1");
    }
    PictureParams w = v;
    w.COLSTEP = narrow16(v.COLSTEP + (up ? 1 : -1));
    return {w, {}};
}

PictureParams filled_view(const PictureParams& v) {
    PictureParams w = v;
    w.FILLED = !v.FILLED;
    return w;
}

PictureParams orbit_view(const PictureParams& v) {
    PictureParams w = v;
    // From the default, first the other critical point, then both of them,
    // then b, which is not a critical point at all, and round again.
    switch (v.orbit) {
        case OrbitRule::MinusA:
            w.orbit = OrbitRule::PlusA;
            break;
        case OrbitRule::PlusA:
            w.orbit = OrbitRule::Both;
            break;
        case OrbitRule::Both:
            w.orbit = OrbitRule::FromB;
            break;
        case OrbitRule::FromB:
            w.orbit = OrbitRule::MinusA;
            break;
    }
    return w;
}
