#include "render_args.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "common/echo.h"
#include "common/usage_text.h"
#include "params/picture_file.h"

namespace {

// A decimal number of digits only (no sign, no blanks) within lo ... hi.
std::optional<int> number(std::string_view s, int lo, int hi) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || v < lo || v > hi) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

// An argument echoed in a message, in quotes.
std::string quoted(std::string_view v) {
    std::string q(1, '"');
    q.append(echo_value(v)).push_back('"');
    return q;
}

std::string take_pictures(std::string_view v, RenderArgs& a) {
    if (v.empty()) {
        return "--pictures needs a file name";
    }
    a.opts.pictures = std::string(v);
    return {};
}

std::string take_picture(std::string_view v, RenderArgs& a) {
    a.opts.picture_given = std::string(v);
    if (!a.opts.pictures.empty()) {
        // The tool checks N against the pictures in the file, and says
        // their range.
        a.opts.PICTURE = number(v, 1, kPicturesMax).value_or(0);
        return {};
    }
    const std::optional<int> n = number(v, 1, 7);
    if (!n) {
        return "--picture must be a number from 1 to 7, not " + quoted(v);
    }
    a.opts.PICTURE = *n;
    return {};
}

std::string take_size(std::string_view v, RenderArgs& a) {
    const std::size_t x = v.find('x');
    const std::optional<int> w = x == std::string_view::npos
                                     ? std::nullopt
                                     : number(v.substr(0, x), kRenderSizeMin, kRenderSizeMax);
    const std::optional<int> h = x == std::string_view::npos
                                     ? std::nullopt
                                     : number(v.substr(x + 1), kRenderSizeMin, kRenderSizeMax);
    if (!w || !h) {
        return "--size must be WIDTHxHEIGHT, each " + std::to_string(kRenderSizeMin) + " to " +
               std::to_string(kRenderSizeMax) + " pixels, not " + quoted(v);
    }
    a.opts.w = *w;
    a.opts.h = *h;
    return {};
}

std::string take_threads(std::string_view v, RenderArgs& a) {
    const std::optional<int> n = number(v, 1, kRenderThreadsMax);
    if (!n) {
        return "--threads must be a number from 1 to " + std::to_string(kRenderThreadsMax) +
               ", not " + quoted(v);
    }
    a.opts.threads = *n;
    return {};
}

std::string take_output(std::string_view v, RenderArgs& a) {
    if (v.empty()) {
        return "--output needs a file name, or - for standard output";
    }
    a.opts.output = std::string(v);
    return {};
}

// clang-format off
const RenderOption kOptions[] = {
    {"--pictures", "FILE", RenderOptionUse::Optional,
     "the pictures of the picture file FILE (TOML, cubic3d-pictures(5)) instead of the "
     "seven built-in ones",
     take_pictures},
    {"--picture", "N", RenderOptionUse::Required,
     "the picture, 1 to 7, or 1 to the number of pictures in FILE",
     take_picture},
    {"--size", "WxH", RenderOptionUse::Optional,
     "the screen, 64x64 to 4096x4096 pixels (default 640x480)",
     take_size},
    {"--erase", "", RenderOptionUse::Optional,
     "erase all but the plotted points afterwards (the A key)",
     [](std::string_view, RenderArgs& a) { a.opts.erase = true; return std::string(); }},
    {"--threads", "T", RenderOptionUse::Optional,
     "draw on T threads, 1 to 256 (default: every core)",
     take_threads},
    {"--stats", "", RenderOptionUse::Optional,
     "print the counts of the drawing and its time, one name: value a line (on standard "
     "error when the PNG goes to standard output)",
     [](std::string_view, RenderArgs& a) { a.opts.stats = true; return std::string(); }},
    {"--output", "FILE", RenderOptionUse::Required,
     "the PNG to write; an existing FILE is replaced whole, one you may not write is "
     "refused; - writes to standard output",
     take_output},
    {"--list-pictures", "", RenderOptionUse::Alone,
     "print the seven built-in pictures as a picture file, a comment for every key, and do "
     "nothing else",
     [](std::string_view, RenderArgs& a) { a.list_pictures = true; return std::string(); }},
    {"--help", "", RenderOptionUse::Alone,
     "show this and do nothing else",
     [](std::string_view, RenderArgs& a) { a.help = true; return std::string(); }},
    {"--version", "", RenderOptionUse::Alone,
     "show the version and the licence and do nothing else",
     [](std::string_view, RenderArgs& a) { a.version = true; return std::string(); }},
};
// clang-format on

RenderArgs bad(std::string why, bool show_usage) {
    RenderArgs r;
    r.error = std::move(why);
    r.show_usage = show_usage;
    return r;
}

const RenderOption* find_option(std::string_view name) {
    for (const RenderOption& o : kOptions) {
        if (o.name == name) {
            return &o;
        }
    }
    return nullptr;
}

// "--size WxH", or "--erase".
std::string with_value(const RenderOption& o) {
    return std::string(o.name) + (o.value.empty() ? "" : " ") + std::string(o.value);
}

}  // namespace

std::span<const RenderOption> render_options() {
    return kOptions;
}

RenderArgs render_args(const std::vector<std::string_view>& args) {
    for (const std::string_view a : args) {
        if (a == "--help") {
            RenderArgs r;
            r.help = true;
            return r;
        }
    }
    for (const std::string_view a : args) {
        if (a == "--version") {
            RenderArgs r;
            r.version = true;
            return r;
        }
    }
    // First the shape of the command line: every option known, given once,
    // with its value; then the values, in the order of the table.
    constexpr std::size_t kCount = std::size(kOptions);
    bool seen[kCount] = {};
    std::string_view values[kCount];
    bool alone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const RenderOption* o = find_option(a);
        if (o == nullptr) {
            if (a.starts_with("-") && a != "-") {
                return bad("unknown option " + echo_value(a), true);
            }
            return bad("unexpected argument " + quoted(a), true);
        }
        if (o->use == RenderOptionUse::Alone && args.size() > 1) {
            return bad(std::string(a) + " takes no other arguments", true);
        }
        alone = o->use == RenderOptionUse::Alone;
        const std::size_t row = static_cast<std::size_t>(o - kOptions);
        if (seen[row]) {
            return bad(std::string(a) + " is given twice", true);
        }
        seen[row] = true;
        if (o->value.empty()) {
            continue;
        }
        // A value that looks like an option is an option: the value is missing.
        if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
            return bad(std::string(a) + " needs a value", true);
        }
        values[row] = args[++i];
    }
    RenderArgs r;
    for (std::size_t row = 0; row < kCount; ++row) {
        const RenderOption& o = kOptions[row];
        if (seen[row]) {
            if (std::string why = o.take(values[row], r); !why.empty()) {
                return bad(std::move(why), false);
            }
        } else if (o.use == RenderOptionUse::Required && !alone) {
            return bad(std::string(o.name) + " is missing", true);
        }
    }
    return r;
}

std::string render_usage() {
    constexpr std::string_view kName = "cubic3d-render ";
    constexpr std::string_view kHead = "usage: cubic3d-render ";
    std::string synopsis, commands;
    for (const RenderOption& o : kOptions) {
        if (o.use == RenderOptionUse::Alone) {
            // Each under the first line's name.
            commands.append(kHead.size() - kName.size(), ' ').append(kName).append(o.name);
            commands.push_back('\n');
        } else {
            const bool optional = o.use == RenderOptionUse::Optional;
            synopsis.append(synopsis.empty() ? "" : " ")
                .append(optional ? "[" : "")
                .append(with_value(o))
                .append(optional ? "]" : "");
        }
    }
    std::string u = std::string(kHead) + usage_wrapped(synopsis, kHead.size(), kHead.size()) +
                    "\n" + commands +
                    "Draws picture N as one pass of the picture cycle and saves the screen as an\n"
                    "indexed PNG.\n";
    constexpr std::size_t kColumn = 19;  // where the help of an option starts
    for (const RenderOption& o : kOptions) {
        u += usage_row(with_value(o), o.help, kColumn);
    }
    return u +
           "Exit status: 0 done, 1 the PNG (or the list) could not be written, 2 bad\n"
           "arguments or a bad picture file (then a line FILE:LINE: what is wrong for each\n"
           "of its mistakes).\n";
}
