#include "explore/status.h"

namespace {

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

std::vector<std::string> view_lines(const PictureParams& v) {
    const ViewAxes axes = view_axes(v);
    return {
        axis_range(v, axes.x) + "  " + axis_range(v, axes.y) + "  " + axis_range(v, axes.z),
        fixed_value(v, axes.fixed) + "  steps " + std::to_string(v.ITERMIN) + "-" +
            std::to_string(v.ITERMAX) + "  colour step " + std::to_string(v.COLSTEP) +
            (v.FILLED ? "  filled" : "  not filled") +
            (v.orbit_from_b ? "  orbit from b" : "  orbit from -a"),
    };
}

std::string pointer_line(const std::optional<PointSample>& s, std::int32_t ITERMAX, int bits) {
    if (!s) {
        return {};
    }
    // The count first: it is what the colour shows, and it must never be cut.
    const std::string count =
        s->count < ITERMAX ? "escape at step " + std::to_string(s->count) : "no escape";
    return count + "  Re a " + unit_text(s->AR, bits) + "  Im a " + unit_text(s->AI, bits) +
           "  Re b " + unit_text(s->BR, bits) + "  Im b " + unit_text(s->BI, bits);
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
        lines.push_back(pointer_line(s, e.view.ITERMAX, e.view.precision));
    }
    lines.resize(kStatusLines - 1);
    lines.push_back(e.message);
    if (e.julia) {
        lines.push_back(julia_line(s, e.view));
    }
    return lines;
}
