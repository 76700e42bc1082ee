// Writing picture files: the text that --list-pictures prints, a comment
// for every key, numbers in the shortest form that reads back exactly.
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/units.h"
#include "params/picture_file.h"
#include "params/picture_keys.h"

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

// The value of key K in P, as TOML.
std::string value_text(const PictureKey& k, const PictureParams& p) {
    if (k.real != nullptr) {
        return units_toml((p.*k.real).units, p.precision);
    }
    if (k.whole != nullptr) {
        return std::to_string(p.*k.whole);
    }
    if (k.count != nullptr) {
        return std::to_string(p.*k.count);
    }
    if (k.axes != nullptr) {
        return toml_string(axes_text(p.*k.axes));
    }
    if (k.flag != nullptr) {
        return p.*k.flag ? "true" : "false";
    }
    if (k.rule != nullptr) {
        return toml_string(orbit_rule_word(p.*k.rule));
    }
    return toml_string(p.*k.text);
}

// Is key K written? orbit_from_b is read only: orbit says the same.
bool written(const PictureKey& k) {
    return k.kind != PictureKeyKind::OrbitFromB;
}

// TEXT as "# " comment lines of at most 80 characters, broken at blanks.
std::string comment_lines(std::string_view text) {
    constexpr std::size_t kWidth = 80;
    std::string out = "#";
    std::size_t line_start = 0;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        if (out.size() - line_start > 1 && out.size() - line_start + 1 + word.size() > kWidth) {
            out.append("\n#");
            line_start = out.size() - 1;
        }
        out.append(" ").append(word);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    }
    out.push_back('\n');
    return out;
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

std::string units_toml(std::int64_t v, int bits) {
    // The shortest decimal that reads back to v as a decimal, if a float
    // of it reads back to v too (at 16 bits it always does: "0.7" for
    // 2867), or the shortest text of v's own double value, if it has one,
    // whichever is shorter; else the decimal as a string.
    const std::string decimal = decimal_of_units(v, bits);
    const auto reads_back = [&](const std::string& t) {
        return units_of_real(std::strtod(t.c_str(), nullptr), bits) == v;
    };
    std::string best;
    if (reads_back(decimal)) {
        best = decimal.find('.') == std::string::npos ? decimal + ".0" : decimal;
    }
    if (const std::optional<double> r = real_of_units(v, bits)) {
        const std::string t = toml_number(*r);
        if (reads_back(t) && (best.empty() || t.size() < best.size())) {
            best = t;
        }
    }
    return best.empty() ? "\"" + decimal + "\"" : best;
}

std::string picture_table_text(const PictureParams& p, std::string_view comment) {
    const PictureParams missing;
    std::string out = "[[picture]]  # " + std::string(comment) + "\n";
    for (const PictureKey& k : kPictureKeys) {
        if (!written(k)) {
            continue;
        }
        const std::string value = value_text(k, p);
        if (k.only_where_set && value == value_text(k, missing)) {
            continue;
        }
        add_line(out, k.key, value, k.comment);
    }
    return out;
}

std::string picture_keys_text(const PictureParams& p) {
    const PictureParams missing;
    std::string out;
    for (const PictureKey& k : kPictureKeys) {
        const std::string value = value_text(k, p);
        // An optional key at the value it has when it is missing says nothing.
        if (written(k) && (k.required || value != value_text(k, missing))) {
            out.append(k.key).append(" = ").append(value).append("\n");
        }
    }
    return out;
}

std::string picture_file_text(std::span<const PictureParams> pictures) {
    // The optional keys, in the words of the head comment.
    std::string optional;
    for (const PictureKey& k : kPictureKeys) {
        if (!k.required && written(k)) {
            optional.append(optional.empty() ? "" : ", ").append(k.key);
        }
    }
    if (const std::size_t last = optional.rfind(", "); last != std::string::npos) {
        optional.replace(last, 2, " and ");
    }
    std::string out =
        "# Pictures for cubic3d --pictures FILE and cubic3d-render --pictures FILE --picture N:\n" +
        comment_lines("one [[picture]] table a picture, drawn in this order. All keys but " +
                      optional + " are required.");
    int number = 0;
    for (const PictureParams& p : pictures) {
        out += '\n';
        out += picture_table_text(p, "Bild " + std::to_string(++number));
    }
    return out;
}
