#include "frames.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// TEXT in quotes, then the rest of the message.
std::string quoted(std::string_view text, std::string_view rest) {
    std::string s(1, '"');
    s.append(text).append("\"").append(rest);
    return s;
}

std::optional<int> digits(std::string_view s) {
    int v = 0;
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

}  // namespace

std::optional<FramePattern> frame_pattern(std::string_view text, std::string& error) {
    FramePattern p;
    int fields = 0;
    std::string* part = &p.before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            part->push_back(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            part->push_back('%');
            ++i;
            continue;
        }
        // %d, %Nd or %0Nd
        std::size_t j = i + 1;
        const bool zeros = j < text.size() && text[j] == '0';
        j += zeros ? 1 : 0;
        const std::size_t width_at = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
        }
        const std::string_view width = text.substr(width_at, j - width_at);
        if (j >= text.size() || text[j] != 'd' || width.size() > 1 || (zeros && width.empty()) ||
            width == "0") {
            error = "the number field in " +
                    quoted(text, " must be %d, %Nd or %0Nd with N from 1 to 9 (%% for a % sign)");
            return std::nullopt;
        }
        if (++fields > 1) {
            error = quoted(text, " has more than one number field: it takes one");
            return std::nullopt;
        }
        p.zeros = zeros;
        p.width = width.empty() ? 0 : width[0] - '0';
        part = &p.after;
        i = j;
    }
    if (fields == 0) {
        error = quoted(text, " has no number field: frames need one, as in frames/%05d.png");
        return std::nullopt;
    }
    return p;
}

std::string frame_name(const FramePattern& p, int n) {
    std::string number = std::to_string(n);
    if (static_cast<int>(number.size()) < p.width) {
        number.insert(0, static_cast<std::size_t>(p.width) - number.size(), p.zeros ? '0' : ' ');
    }
    return p.before + number + p.after;
}

bool names_a_gif(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return tail == ".gif";
}

std::string asked_format(std::string_view name) {
    static constexpr std::string_view kFormats[] = {
        "png",  "gif",  "jpg",  "jpeg", "jpe", "jfif", "webp", "avif", "bmp", "tif",
        "tiff", "heic", "heif", "jxl",  "ico", "ppm",  "pgm",  "pbm",  "pnm", "tga",
        "svg",  "pdf",  "eps",  "mp4",  "mkv", "webm", "avi",  "mov",  "mpg", "mpeg"};
    const std::size_t slash = name.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    std::string ending(base.substr(dot + 1));
    for (char& c : ending) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    for (const std::string_view f : kFormats) {
        if (ending == f) {
            return ending;
        }
    }
    return {};
}

std::optional<FrameRange> frame_range(std::string_view text, std::string& error) {
    const std::size_t dash = text.find('-');
    const std::optional<int> a =
        dash == std::string_view::npos ? std::nullopt : digits(text.substr(0, dash));
    const std::optional<int> b =
        dash == std::string_view::npos ? std::nullopt : digits(text.substr(dash + 1));
    if (!a || !b) {
        error =
            "--frames must be a number of frames N, or a range A-B of frames counted from 0, "
            "not \"" +
            std::string(text) + "\"";
        return std::nullopt;
    }
    if (*b < *a) {
        error = "--frames " + std::string(text) + " is reversed: the first frame comes first";
        return std::nullopt;
    }
    return FrameRange{*a, *b};
}

std::string progress_text(std::string_view unit, long done, long all, double seconds) {
    std::string s = std::string(unit) + " " + std::to_string(done) + " of " + std::to_string(all);
    if (done > 0 && done < all) {
        const long left =
            std::lround(seconds / static_cast<double>(done) * static_cast<double>(all - done));
        char t[40];
        if (left >= 3600) {
            std::snprintf(t, sizeof t, ", %ld:%02ld:%02ld left", left / 3600, left / 60 % 60,
                          left % 60);
        } else {
            std::snprintf(t, sizeof t, ", %ld:%02ld left", left / 60, left % 60);
        }
        s += t;
    }
    return s;
}
