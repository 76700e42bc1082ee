// Writing picture files: the text that --list-pictures prints, a comment
// for every key, numbers in the shortest form that reads back exactly.
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "params/picture_file.h"

namespace {

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string toml_string(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code < 0x20 || code == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(code));
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string toml_bool(bool b) {
    return b ? "true" : "false";
}

// One line: the key and its value, the comment in a column of its own.
void add_line(std::string& out, std::string_view key, const std::string& value,
              std::string_view comment) {
    std::string line = std::string(key) + " = " + value;
    constexpr std::size_t kCommentColumn = 26;
    line.resize(std::max(line.size() + 1, kCommentColumn), ' ');
    out += line + "# " + std::string(comment) + "\n";
}

}  // namespace

std::string toml_number(double r) {
    // Plain decimals where they are short, as people write them (0.0001,
    // not 1e-04); the exponent form for the others.
#if defined(__cpp_lib_to_chars)
    std::array<char, 32> buf;
    std::to_chars_result t =
        std::to_chars(buf.data(), buf.data() + buf.size(), r, std::chars_format::fixed);
    if (t.ec != std::errc{}) {
        t = std::to_chars(buf.data(), buf.data() + buf.size(), r);
    }
    std::string s(buf.data(), t.ptr);
#else
    // A C++ library without to_chars for reals (the browser page's): the
    // shortest %g that reads back as r.
    std::array<char, 40> buf{};
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf.data(), buf.size(), "%.*g", digits, r);
        if (std::strtod(buf.data(), nullptr) == r) {
            break;
        }
    }
    std::string s(buf.data());
#endif
    if (s.find_first_of(".eninf") == std::string::npos) {
        s += ".0";  // 2 would read back as an integer
    }
    return s;
}

std::string picture_table_text(const PictureParams& p, std::string_view comment) {
    std::string out = "[[picture]]  # " + std::string(comment) + "\n";
    const auto dir = [](std::int16_t d) { return std::to_string(d); };
    add_line(out, "re_a", toml_number(p.XBEG_R),
             "Re a at the first sample of the x axis, -8 to below 8");
    add_line(out, "re_a_dir", dir(p.XDIR), "1: Re a grows along x, -1: it falls");
    add_line(out, "im_a", toml_number(p.YBEG_R),
             "Im a at the first sample of the y axis, -8 to below 8");
    add_line(out, "im_a_dir", dir(p.YDIR), "1: Im a grows along y, -1: it falls");
    add_line(out, "re_b", toml_number(p.ZBEG_R), "Re b in the bottom slice (z axis)");
    add_line(out, "re_b_dir", dir(p.ZDIR), "1: Re b grows upward, -1: it falls");
    add_line(out, "im_b", toml_number(p.TBEG_R), "Im b, the same in every slice");
    add_line(out, "edge", toml_number(p.LEN_R), "edge of the cube in a and b, on all 3 axes");
    add_line(out, "iter_max", std::to_string(p.ITERMAX), "orbit steps at most (1 to 32767)");
    add_line(out, "iter_min", std::to_string(p.ITERMIN),
             "fewest steps of a plotted escape (0 to iter_max)");
    add_line(out, "filled", toml_bool(p.FILLED), "plot the samples that never escape");
    add_line(out, "colour_step", std::to_string(p.COLSTEP),
             "escape counts per colour; 4 colours cycle");
    add_line(out, "slices", toml_string(p.SLICES),
             "from the bottom up, \"*\" draws a slice, \"-\" skips it");
    add_line(out, "im_b_twice_re_b", toml_bool(p.im_b_twice_re_b),
             "Im b is twice Re b in every slice");
    add_line(out, "orbit_from_b", toml_bool(p.orbit_from_b),
             "the orbit starts from b, not from -a");
    return out;
}

std::string picture_file_text(std::span<const PictureParams> pictures) {
    std::string out =
        "# Pictures for cubic3d --pictures FILE and cubic3d-render --pictures FILE --picture N:\n"
        "# one [[picture]] table a picture, drawn in this order. All keys but slices,\n"
        "# im_b_twice_re_b and orbit_from_b are required.\n";
    int number = 0;
    for (const PictureParams& p : pictures) {
        out += '\n';
        out += picture_table_text(p, "Bild " + std::to_string(++number));
    }
    return out;
}
