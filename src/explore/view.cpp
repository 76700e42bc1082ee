#include "explore/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/fixed.h"
#include "common/round.h"
#include "params/picture_file.h"

namespace {

// A real start value or edge in fixed-point units, not yet narrowed.
std::int32_t fix_of(double r) {
    return round_half(r * static_cast<double>(NORM));
}

// Fixed-point units back to the real a picture file writes: exact, since
// every such value is a multiple of 1/4096.
double real_of(std::int32_t units) {
    return static_cast<double>(units) / static_cast<double>(NORM);
}

// The start value of a parameter of v.
double& begin_of(PictureParams& v, ViewAxis axis) {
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

// The zoomed edge in units: halved (rounded) or doubled; nullopt with the
// reason when it leaves 1 ... 32767 or gives no whole unit between samples.
std::optional<std::int32_t> zoomed_edge(const PictureParams& v, bool in, std::int16_t PLEN,
                                        std::string& why) {
    const std::int32_t LEN = fix_of(v.LEN_R);
    const std::int32_t edge = in ? round_half(static_cast<double>(LEN) / 2.0) : 2 * LEN;
    if (!in && edge > kFixMax) {
        why = "refused: the edge would reach 8, the end of the range";
        return std::nullopt;
    }
    if (in && round_half(static_cast<double>(edge) / static_cast<double>(PLEN)) < 1) {
        why = "refused: the step between samples would be below 1/4096, the finest";
        return std::nullopt;
    }
    return edge;
}

// The zoom on one axis: the new begin when sample index i, at `at` units,
// keeps its index with the new step.
std::int32_t zoom_begin(std::int32_t at, double i, std::int32_t dir, std::int32_t step) {
    return round_half(static_cast<double>(at) - dir * i * static_cast<double>(step));
}

ViewChange zoom_with(const PictureParams& v, bool in, std::int16_t PLEN,
                     const std::optional<SampleIndex>& about) {
    std::string why;
    const std::optional<std::int32_t> edge = zoomed_edge(v, in, PLEN, why);
    if (!edge) {
        return refuse(v, why);
    }
    PictureParams w = v;
    w.LEN_R = real_of(*edge);
    const std::int32_t old_step = view_step(v, PLEN);
    const std::int32_t new_step = view_step(w, PLEN);
    const ViewAxes along = view_axes(v);
    const ViewAxis axes[3] = {along.x, along.y, along.z};
    const std::int16_t index[3] = {about ? about->PX : std::int16_t{0},
                                   about ? about->PY : std::int16_t{0},
                                   about ? about->PZ : std::int16_t{0}};
    for (int k = 0; k < 3; ++k) {
        const std::int32_t dir = axis_dir(v, axes[k]);
        double& new_begin = begin_of(w, axes[k]);
        const std::int32_t begin = fix_of(new_begin);
        if (about) {
            // The sample under the pointer stays where it is, on its own
            // lattice point.
            const std::int32_t at = begin + dir * index[k] * old_step;
            new_begin = real_of(zoom_begin(at, index[k], dir, new_step));
        } else {
            // About the centre, then onto the lattice through the old first
            // sample: when one step divides the other, every sample of the
            // coarser view is a sample of the finer one.
            const double mid = (PLEN - 1) / 2.0;
            const double centre = begin + dir * mid * old_step;
            const double ideal = centre - dir * mid * new_step;
            const std::int32_t k_steps =
                round_half((ideal - static_cast<double>(begin)) / static_cast<double>(new_step));
            new_begin = real_of(begin + k_steps * new_step);
        }
    }
    return checked(v, w, PLEN);
}

}  // namespace

ViewAxes view_axes(const PictureParams&) {
    return {};
}

const char* axis_name(ViewAxis axis) {
    switch (axis) {
        case ViewAxis::ReA:
            return "Re a";
        case ViewAxis::ImA:
            return "Im a";
        case ViewAxis::ReB:
            return "Re b";
        case ViewAxis::ImB:
            break;
    }
    return "Im b";
}

std::int32_t begin_units(const PictureParams& v, ViewAxis axis) {
    PictureParams w = v;
    return fix_of(begin_of(w, axis));
}

std::int32_t axis_dir(const PictureParams& v, ViewAxis axis) {
    const std::int16_t dir = axis == ViewAxis::ReA   ? v.XDIR
                             : axis == ViewAxis::ImA ? v.YDIR
                             : axis == ViewAxis::ReB ? v.ZDIR
                                                     : 1;
    return dir < 0 ? -1 : 1;
}

std::int32_t units_of(double r) {
    return fix_of(r);
}

std::string unit_text(std::int32_t units) {
    char text[32] = "";
    for (int decimals = 0; decimals <= 6; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, real_of(units));
        if (fix_of(std::strtod(text, nullptr)) == units) {
            break;
        }
    }
    return text;
}

std::int32_t view_step(const PictureParams& v, std::int16_t PLEN) {
    return round_half(static_cast<double>(fix_of(v.LEN_R)) / static_cast<double>(PLEN));
}

std::int32_t tenth_steps(std::int16_t PLEN) {
    return std::max(1, round_half(PLEN / 10.0));
}

std::string view_fault(const PictureParams& v, std::int16_t PLEN) {
    const std::int32_t LEN = fix_of(v.LEN_R);
    if (LEN < 1 || LEN > kFixMax) {
        return "refused: the edge must lie above 0 and below 8";
    }
    if (view_step(v, PLEN) < 1) {
        return "refused: the step between samples would be below 1/4096, the finest";
    }
    const std::pair<double, ViewAxis> starts[4] = {{v.XBEG_R, ViewAxis::ReA},
                                                   {v.YBEG_R, ViewAxis::ImA},
                                                   {v.ZBEG_R, ViewAxis::ReB},
                                                   {v.TBEG_R, ViewAxis::ImB}};
    for (const auto& [r, axis] : starts) {
        if (!fits16(fix_of(r))) {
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
    double& moved = begin_of(w, axis);
    // Whole sample steps, so that the moved view's samples lie on the
    // lattice of the view before.
    const std::int32_t by = sign * (fine ? 1 : tenth_steps(PLEN)) * view_step(v, PLEN);
    const std::int32_t begin = fix_of(moved) + by;
    if (!fits16(begin)) {
        return refuse(v, range_reason(axis_name(axis)));
    }
    moved = real_of(begin);
    return checked(v, w, PLEN);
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
    const std::int32_t step = view_step(v, PLEN);
    PictureParams w = v;
    for (const auto& [axis, n] :
         {std::pair{axes.x, by.PX}, std::pair{axes.y, by.PY}, std::pair{axes.z, by.PZ}}) {
        const std::int32_t begin = begin_units(v, axis) - axis_dir(v, axis) * n * step;
        if (!fits16(begin)) {
            return refuse(v, range_reason(axis_name(axis)));
        }
        begin_of(w, axis) = real_of(begin);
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
    if (up ? v.ITERMAX >= kFixMax : v.ITERMAX <= 1) {
        return refuse(
            v, up ? "refused: iter_max is at most 32767" : "refused: iter_max is at least 1");
    }
    PictureParams w = v;
    const std::int32_t max = up ? std::min<std::int32_t>(2 * v.ITERMAX, kFixMax) : v.ITERMAX / 2;
    w.ITERMAX = narrow16(max);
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
    w.ITERMIN = narrow16(v.ITERMIN + (up ? 1 : -1));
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
    w.orbit_from_b = !v.orbit_from_b;
    return w;
}
