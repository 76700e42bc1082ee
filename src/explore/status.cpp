#include "explore/status.h"

#include "params/picture_file.h"

namespace {

std::string num(double r) {
    return toml_number(r);
}

std::string dir(std::int16_t d) {
    return d < 0 ? "-1" : "1";
}

std::string fix(std::int16_t units) {
    return toml_number(static_cast<double>(units) / 4096.0);
}

const char* flag(bool b) {
    return b ? "true" : "false";
}

}  // namespace

std::vector<std::string> view_lines(const PictureParams& v) {
    return {
        "re_a " + num(v.XBEG_R) + " (" + dir(v.XDIR) + ")  im_a " + num(v.YBEG_R) + " (" +
            dir(v.YDIR) + ")  re_b " + num(v.ZBEG_R) + " (" + dir(v.ZDIR) + ")",
        "im_b " + num(v.TBEG_R) + "  edge " + num(v.LEN_R) + "  iter " + std::to_string(v.ITERMIN) +
            "-" + std::to_string(v.ITERMAX) + "  filled " + flag(v.FILLED) + "  colour_step " +
            std::to_string(v.COLSTEP) + "  from_b " + flag(v.orbit_from_b),
    };
}

std::string pointer_line(const std::optional<PointSample>& s) {
    if (!s) {
        return {};
    }
    return "Re a " + fix(s->AR) + "  Im a " + fix(s->AI) + "  Re b " + fix(s->BR) + "  Im b " +
           fix(s->BI) + "  escape count " + std::to_string(s->count);
}

std::vector<std::string> status_lines(const Explore& e, const std::optional<PointSample>& s) {
    std::vector<std::string> lines;
    if (e.help) {
        for (const std::string_view h : explore_help()) {
            lines.emplace_back(h);
        }
    } else {
        lines = view_lines(e.view);
        lines.push_back(pointer_line(s));
    }
    lines.resize(kStatusLines - 1);
    lines.push_back(e.message);
    return lines;
}
