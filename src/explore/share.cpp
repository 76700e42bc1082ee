#include "explore/share.h"

#include <cctype>

#include "params/picture_file.h"

namespace {

constexpr std::string_view kName = "--view";

bool unreserved(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' ||
           c == '~' || c == '*';
}

std::string percent_encoded(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        if (unreserved(c)) {
            out += c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            out.append({'%', kHex[b >> 4], kHex[b & 15]});
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A "%" that starts no two hex digits stands for itself.
std::string percent_decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 &&
            hex_digit(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The address form as the lines of a table.
std::string address_lines(std::string_view address) {
    std::string lines;
    while (!address.empty()) {
        const std::size_t amp = address.find('&');
        const std::string_view part = address.substr(0, amp);
        address = amp == std::string_view::npos ? std::string_view() : address.substr(amp + 1);
        if (part.empty()) {
            continue;
        }
        const std::size_t eq = part.find('=');
        lines.append(percent_decoded(part.substr(0, eq))).append(" = ");
        if (eq != std::string_view::npos) {
            lines.append(percent_decoded(part.substr(eq + 1)));
        }
        lines += '\n';
    }
    return lines;
}

// The faults of a text read with a header line put before it, with the
// lines of the text: "--view:3: ..." is line 2 of the text.
std::string lines_back(std::string_view error) {
    std::string out;
    const std::string lead = std::string(kName) + ":";
    while (!error.empty()) {
        const std::size_t end = error.find('\n');
        std::string_view line = error.substr(0, end);
        error = end == std::string_view::npos ? std::string_view() : error.substr(end + 1);
        out.append(out.empty() ? "" : "\n");
        std::size_t digits = lead.size();
        int n = 0;
        while (line.starts_with(lead) && digits < line.size() && line[digits] >= '0' &&
               line[digits] <= '9') {
            n = n * 10 + (line[digits++] - '0');
        }
        if (n > 1 && digits < line.size() && line[digits] == ':') {
            out.append(lead).append(std::to_string(n - 1));
            line.remove_prefix(digits);
        }
        out.append(line);
    }
    return out;
}

}  // namespace

std::string view_address(const PictureParams& v, int picture) {
    std::string out = "picture=" + std::to_string(picture);
    const std::string lines = picture_keys_text(v);
    std::string_view rest = lines;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t eq = line.find(" = ");
        out.append("&").append(line.substr(0, eq)).append("=");
        out.append(percent_encoded(line.substr(eq + 3)));
    }
    return out;
}

SharedView read_view(std::string_view text) {
    SharedView r;
    std::string lines;
    if (text.find('\n') == std::string_view::npos) {
        const std::size_t hash = text.rfind('#');
        lines = address_lines(hash == std::string_view::npos ? text : text.substr(hash + 1));
    } else {
        lines = text;
    }
    // The caption's number is no key of a picture: its line is taken out,
    // and an empty one keeps the other lines' numbers.
    std::string table;
    std::string_view rest = lines;
    for (int line = 1; !rest.empty(); ++line) {
        const std::size_t end = rest.find('\n');
        const std::string_view l = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t eq = l.find('=');
        if (eq != std::string_view::npos && trimmed(l.substr(0, eq)) == "picture") {
            const std::string_view n = trimmed(l.substr(eq + 1));
            int number = 0;
            for (const char c : n) {
                number = c >= '0' && c <= '9' && number <= kPicturesMax ? number * 10 + (c - '0')
                                                                        : kPicturesMax + 1;
            }
            if (n.empty() || number < 1 || number > kPicturesMax) {
                r.error = std::string(kName) + ":" + std::to_string(line) +
                          ": picture must be a number from 1 to " + std::to_string(kPicturesMax);
                return r;
            }
            r.picture = number;
            table += '\n';
            continue;
        }
        table.append(l).append("\n");
    }
    // Without a header the keys are the one table's; the header's line is
    // then none of the text's, and the faults' lines are counted without it.
    const bool header = table.find("[[picture]]") != std::string::npos;
    const PictureFile f = parse_picture_file(header ? table : "[[picture]]\n" + table, kName);
    if (!f.error.empty()) {
        r.error = header ? f.error : lines_back(f.error);
        return r;
    }
    if (f.pictures.size() != 1) {
        r.error = std::string(kName) + ": the text holds " + std::to_string(f.pictures.size()) +
                  " pictures, not one";
        return r;
    }
    r.view = f.pictures[0];
    return r;
}
