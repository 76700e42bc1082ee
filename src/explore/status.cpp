#include "explore/status.h"

#include <cmath>
#include <cstdio>

#include "common/units.h"
#include "common/width.h"

namespace {

// The decimals that tell values apart that lie span units of v's width
// apart: the fewest with 10^-decimals <= span / 2^F.
int decimals_for(const PictureParams& v, std::int64_t span) {
    const double real = std::ldexp(static_cast<double>(std::max<std::int64_t>(span, 1)),
                                   -width_fraction(v.precision));
    return std::max(0, static_cast<int>(std::ceil(-std::log10(real) - 1e-9)));
}

// A value of v at the decimals that a tenth of its edge needs: at 32 and
// 64 bits the shortest text of a unit has more digits than a line holds.
std::string tenth_text(const PictureParams& v, std::int64_t units) {
    return decimal_of_units_to(units, v.precision, decimals_for(v, v.LEN_R.units / 10));
}

// The edge in three digits (2.27e-13), as deep views have it.
std::string short_text(const PictureParams& v, std::int64_t units) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g",
                  std::ldexp(static_cast<double>(units), -width_fraction(v.precision)));
    return text;
}

// A parameter's value at the middle of the cube, half an edge from the
// first sample.
std::int64_t centre_units(const PictureParams& v, ViewAxis axis) {
    return static_cast<std::int64_t>(Int128{begin_units(v, axis)} +
                                     Int128{axis_dir(v, axis)} * v.LEN_R.units / 2);
}

// A parameter's value at the first sample of the cube and at its far end,
// an edge away.
std::string axis_range(const PictureParams& v, ViewAxis axis) {
    const std::int64_t begin = begin_units(v, axis);
    // The far end may lie just outside the range: an edge away from the
    // first sample, not a sample.
    const std::int64_t end =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(begin) +
                                  static_cast<std::uint64_t>(axis_dir(v, axis) * v.LEN_R.units));
    return std::string(axis_name(axis)) + " " + unit_text(begin, v.precision) + " to " +
           unit_text(end, v.precision);
}

std::string fixed_value(const PictureParams& v, ViewAxis axis) {
    if (axis == ViewAxis::ImB && v.im_b_twice_re_b) {
        return "Im b twice Re b";
    }
    return std::string(axis_name(axis)) + " " + unit_text(begin_units(v, axis), v.precision);
}

}  // namespace

std::string_view orbit_text(OrbitRule rule) {
    switch (rule) {
        case OrbitRule::FromB:
            return "orbit from b";
        case OrbitRule::PlusA:
            return "orbit from +a";
        case OrbitRule::Both:
            return "orbits of -a, +a";
        case OrbitRule::MinusA:
            break;
    }
    return "orbit from -a";
}

std::vector<std::string> view_lines(const PictureParams& v) {
    const ViewAxes axes = view_axes(v);
    const std::string rest = "  steps " + std::to_string(v.ITERMIN) + "-" +
                             std::to_string(v.ITERMAX) + "  colour step " +
                             std::to_string(v.COLSTEP) + (v.FILLED ? "  filled" : "  not filled") +
                             "  " + std::string(orbit_text(v.orbit));
    if (v.precision == 16) {
        return {
            axis_range(v, axes.x) + "  " + axis_range(v, axes.y) + "  " + axis_range(v, axes.z),
            fixed_value(v, axes.fixed) + rest,
        };
    }
    // Deeper: each axis at the middle of the cube, as many decimals as a
    // tenth of the edge needs, and the edge where the line has room for
    // it; the width first on the second line.
    std::string centre;
    for (const ViewAxis a : {axes.x, axes.y, axes.z}) {
        centre.append(centre.empty() ? "" : "  ").append(axis_name(a)).append(" ");
        centre.append(tenth_text(v, centre_units(v, a)));
    }
    const std::string edge = "  edge " + short_text(v, v.LEN_R.units);
    if (centre.size() + edge.size() <= static_cast<std::size_t>(kStripColumns)) {
        centre += edge;
    }
    const std::string fixed =
        axes.fixed == ViewAxis::ImB && v.im_b_twice_re_b
            ? "Im b twice Re b"
            : std::string(axis_name(axes.fixed)) + " " + tenth_text(v, begin_units(v, axes.fixed));
    return {centre, std::to_string(v.precision) + " bits  " + fixed + rest};
}

std::string pointer_line(const std::optional<PointSample>& s, const PictureParams& v) {
    if (!s) {
        return {};
    }
    // The count first: it is what the colour shows, and it must never be cut.
    const std::string count =
        s->count < v.ITERMAX ? "escape at step " + std::to_string(s->count) : "no escape";
    // At 32 and 64 bits to the decimals that tell samples apart (their step
    // is at least the edge's 256th).
    const auto text = [&](std::int64_t units) {
        return v.precision == 16
                   ? unit_text(units, 16)
                   : decimal_of_units_to(units, v.precision, decimals_for(v, v.LEN_R.units / 256));
    };
    return count + "  Re a " + text(s->AR) + "  Im a " + text(s->AI) + "  Re b " + text(s->BR) +
           "  Im b " + text(s->BI);
}

std::string julia_line(const std::optional<PointSample>& s, const PictureParams& v) {
    if (!s) {
        return "Julia set: the pointer over a point of the picture picks its sample";
    }
    const JuliaRule rule = julia_rule(v);
    const JuliaSample j = julia_sample_of(*s);
    const auto count = [&](OrbitRule from) {
        const std::int32_t c = julia_orbit(rule, j, from).count;
        return c < rule.ITERMAX ? "escape at step " + std::to_string(c) : std::string("no escape");
    };
    return "Julia set  from -a: " + count(OrbitRule::MinusA) +
           "  from +a: " + count(OrbitRule::PlusA);
}

int explore_help_pages() {
    const auto lines = static_cast<int>(explore_help(kStripColumns).size());
    return (lines + kStatusLines - 2) / (kStatusLines - 1);
}

std::vector<std::string> status_lines(const Explore& e, const std::optional<PointSample>& s) {
    std::vector<std::string> lines;
    if (e.help > 0) {
        // Page e.help of the help; the message line says whether more follow.
        const std::vector<std::string> help = explore_help(kStripColumns);
        const std::size_t first = static_cast<std::size_t>(e.help - 1) * (kStatusLines - 1);
        for (std::size_t i = first; i < help.size() && i < first + kStatusLines - 1; ++i) {
            lines.push_back(help[i]);
        }
    } else {
        lines = view_lines(e.view);
        lines.push_back(pointer_line(s, e.view));
    }
    lines.resize(kStatusLines - 1);
    lines.push_back(e.message);
    if (e.julia) {
        lines.push_back(julia_line(s, e.view));
    }
    return lines;
}
