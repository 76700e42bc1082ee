#include "params/flight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/width.h"
#include "params/getparams.h"
#include "params/picture_file.h"

namespace {

// a + (b - a) * r / den, the value itself rounded to the nearest whole
// number, halves away from zero, in exact integer arithmetic: the frame
// halfway from a to b is the frame halfway from b to a.
std::int64_t value_between(std::int64_t a, std::int64_t b, std::int64_t r, std::int64_t den) {
    const Int128 num = Int128{a} * den + (Int128{b} - a) * r;
    const Int128 mag = num < 0 ? -num : num;
    const Int128 q = (mag * 2 + den) / (den * 2);
    return static_cast<std::int64_t>(num < 0 ? -q : q);
}

Units units_between(Units a, Units b, std::int64_t r, std::int64_t den) {
    return {value_between(a.units, b.units, r, den)};
}

std::int32_t count_between(std::int32_t a, std::int32_t b, std::int64_t r, std::int64_t den) {
    return static_cast<std::int32_t>(value_between(a, b, r, den));
}

std::int16_t step_between(std::int16_t a, std::int16_t b, std::int64_t r, std::int64_t den) {
    return static_cast<std::int16_t>(value_between(a, b, r, den));
}

// The begin of an axis between two pictures, from their begins,
// directions and edges: the cube's lower and upper end along the axis each
// move by equal steps, and the begin is the end that the first picture's
// direction starts from. So the cube stays between the two pictures'
// cubes even where they run the axis opposite ways.
Units begin_between(Units beg_a, std::int16_t dir_a, Units len_a, Units beg_b, std::int16_t dir_b,
                    Units len_b, std::int64_t r, std::int64_t den) {
    const auto lower = [](Units beg, std::int16_t dir, Units len) {
        return dir < 0 ? beg.units - len.units : beg.units;
    };
    const std::int64_t lo_a = lower(beg_a, dir_a, len_a), lo_b = lower(beg_b, dir_b, len_b);
    if (dir_a < 0) {
        return {value_between(lo_a + len_a.units, lo_b + len_b.units, r, den)};
    }
    return {value_between(lo_a, lo_b, r, den)};
}

}  // namespace

PictureParams flight_picture(std::span<const PictureParams> pictures, int frames, int f) {
    const std::int64_t legs = static_cast<std::int64_t>(pictures.size()) - 1;
    if (legs == 0) {
        return pictures[0];
    }
    const std::int64_t den = frames - 1;
    const std::int64_t at = f * legs;
    const std::size_t i = static_cast<std::size_t>(at / den);
    const std::int64_t r = at % den;
    // The leg from picture i to i + 1 runs at the wider of their widths,
    // its first frame too; the last frame is the last leg's.
    const std::size_t leg = std::min(i, pictures.size() - 2);
    const int bits = std::max(pictures[leg].precision, pictures[leg + 1].precision);
    if (r == 0) {
        return picture_at_width(pictures[i], bits);
    }
    const PictureParams a = picture_at_width(pictures[i], bits);
    const PictureParams b = picture_at_width(pictures[i + 1], bits);
    PictureParams p = a;  // directions, switches, axes and the slice pattern
    // A parameter on an axis moves both ends of the cube along it; the
    // fixed one (of both pictures: flight_fault sees to that) its value.
    const Param fixed = fixed_param(a.axes);
    const auto between = [&](Param at, Units PictureParams::*beg,
                             std::int16_t PictureParams::*dir) {
        p.*beg = at == fixed
                     ? units_between(a.*beg, b.*beg, r, den)
                     : begin_between(a.*beg, a.*dir, a.LEN_R, b.*beg, b.*dir, b.LEN_R, r, den);
    };
    between(Param::ReA, &PictureParams::XBEG_R, &PictureParams::XDIR);
    between(Param::ImA, &PictureParams::YBEG_R, &PictureParams::YDIR);
    between(Param::ReB, &PictureParams::ZBEG_R, &PictureParams::ZDIR);
    between(Param::ImB, &PictureParams::TBEG_R, &PictureParams::im_b_dir);
    p.LEN_R = units_between(a.LEN_R, b.LEN_R, r, den);
    p.ITERMAX = count_between(a.ITERMAX, b.ITERMAX, r, den);
    p.ITERMIN = count_between(a.ITERMIN, b.ITERMIN, r, den);
    p.COLSTEP = step_between(a.COLSTEP, b.COLSTEP, r, den);
    return p;
}

std::optional<std::string> flight_fault(std::span<const PictureParams> pictures, int frames) {
    if (pictures.size() > 1 && frames < 2) {
        return "a flight through " + std::to_string(pictures.size()) +
               " pictures needs at least 2 frames, the first and the last picture";
    }
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        if (pictures[i].axes != pictures[0].axes) {
            // Between two turnings of the cube no frame would be either:
            // the flight keeps one.
            return "picture " + std::to_string(i + 1) + " has the axes \"" +
                   axes_text(pictures[i].axes) + "\", picture 1 \"" + axes_text(pictures[0].axes) +
                   "\": a flight goes through pictures of the same axes";
        }
    }
    for (int f = 0; f < frames; ++f) {
        const PictureParams p = flight_picture(pictures, frames, f);
        if (const std::optional<RangeFault> e = picture_range_fault(p)) {
            // By RangeFault::Axis.
            static constexpr const char* kAxes[] = {"Re a", "Im a", "Re b", "Im b (twice Re b)",
                                                    "Im b"};
            return "frame " + std::to_string(f) + " of the flight leaves the " +
                   std::to_string(e->bits) + "-bit range: " + kAxes[static_cast<int>(e->axis)] +
                   " reaches " +
                   toml_number(static_cast<double>(e->value) /
                               std::ldexp(1.0, width_fraction(e->bits))) +
                   " with " + std::to_string(e->samples) +
                   " samples a side (a picture's rules hold until the next is reached)";
        }
    }
    return std::nullopt;
}
