#include "render_args.h"

#include <charconv>
#include <cstdint>
#include <optional>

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

RenderArgs bad(std::string why) {
    RenderArgs r;
    r.error = std::move(why);
    return r;
}

}  // namespace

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
    RenderArgs r;
    if (!args.empty() && args[0] == "--list-pictures") {
        if (args.size() > 1) {
            return bad("--list-pictures takes no other arguments");
        }
        r.list_pictures = true;
        return r;
    }
    RenderOpts& o = r.opts;
    bool picture = false, size = false, erase = false, threads = false, stats = false,
         output = false, pictures = false;
    std::string_view picture_text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const auto once = [&](bool& seen) {
            const bool first = !seen;
            seen = true;
            return first;
        };
        if (a == "--erase" || a == "--stats") {
            if (!once(a == "--erase" ? erase : stats)) {
                return bad(std::string(a) + " is given twice");
            }
            (a == "--erase" ? o.erase : o.stats) = true;
            continue;
        }
        if (a == "--list-pictures") {
            return bad("--list-pictures takes no other arguments");
        }
        if (a != "--picture" && a != "--size" && a != "--threads" && a != "--output" &&
            a != "--pictures") {
            if (a.starts_with("-") && a != "-") {
                return bad("unknown option " + std::string(a));
            }
            return bad("unexpected argument \"" + std::string(a) + "\"");
        }
        // A value that looks like an option is an option: the value is missing.
        if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
            return bad(std::string(a) + " needs a value");
        }
        const std::string_view v = args[++i];
        if (a == "--picture") {
            if (!once(picture)) {
                return bad("--picture is given twice");
            }
            // Its range depends on --pictures, which may follow.
            picture_text = v;
        } else if (a == "--pictures") {
            if (!once(pictures)) {
                return bad("--pictures is given twice");
            }
            if (v.empty()) {
                return bad("--pictures needs a file name");
            }
            o.pictures = std::string(v);
        } else if (a == "--size") {
            if (!once(size)) {
                return bad("--size is given twice");
            }
            const std::size_t x = v.find('x');
            const std::string range =
                std::to_string(kRenderSizeMin) + " to " + std::to_string(kRenderSizeMax);
            const std::optional<int> w =
                x == std::string_view::npos
                    ? std::nullopt
                    : number(v.substr(0, x), kRenderSizeMin, kRenderSizeMax);
            const std::optional<int> h =
                x == std::string_view::npos
                    ? std::nullopt
                    : number(v.substr(x + 1), kRenderSizeMin, kRenderSizeMax);
            if (!w || !h) {
                return bad("--size must be WIDTHxHEIGHT, each " + range + " pixels, not \"" +
                           std::string(v) + "\"");
            }
            o.w = *w;
            o.h = *h;
        } else if (a == "--threads") {
            if (!once(threads)) {
                return bad("--threads is given twice");
            }
            const std::optional<int> n = number(v, 1, kRenderThreadsMax);
            if (!n) {
                return bad("--threads must be a number from 1 to " +
                           std::to_string(kRenderThreadsMax) + ", not \"" + std::string(v) + "\"");
            }
            o.threads = *n;
        } else {
            if (!once(output)) {
                return bad("--output is given twice");
            }
            if (v.empty()) {
                return bad("--output needs a file name, or - for standard output");
            }
            o.output = std::string(v);
        }
    }
    if (!picture) {
        return bad("--picture is missing");
    }
    // With a picture file the tool checks N against the pictures in it.
    const int last = pictures ? kPicturesMax : 7;
    const std::optional<int> n = number(picture_text, 1, last);
    if (!n) {
        return bad("--picture must be a number from 1 to " + std::to_string(last) + ", not \"" +
                   std::string(picture_text) + "\"");
    }
    o.PICTURE = *n;
    if (!output) {
        return bad("--output is missing");
    }
    return r;
}

std::string render_usage() {
    return "usage: cubic3d-render [--pictures FILE] --picture N [--size WxH] [--erase]\n"
           "                      [--threads T] [--stats] --output FILE.png\n"
           "       cubic3d-render --list-pictures | --help | --version\n"
           "Draws picture N as one pass of the picture cycle and saves the screen as an\n"
           "indexed PNG.\n"
           "  --pictures FILE  the pictures of the picture file FILE (TOML) instead of the\n"
           "                   seven built-in ones\n"
           "  --picture N      the picture, 1 to 7, or 1 to the number of pictures in FILE\n"
           "  --size WxH       the screen, " +
           std::to_string(kRenderSizeMin) + "x" + std::to_string(kRenderSizeMin) + " to " +
           std::to_string(kRenderSizeMax) + "x" + std::to_string(kRenderSizeMax) +
           " pixels (default 640x480)\n"
           "  --erase          erase everything but the plotted points afterwards (the A key)\n"
           "  --threads T      draw on T threads, 1 to " +
           std::to_string(kRenderThreadsMax) +
           " (default: every core)\n"
           "  --stats          print the counts of the drawing and its time, one name: value\n"
           "                   a line (on standard error when the PNG goes to standard output)\n"
           "  --output FILE    the PNG to write; an existing FILE is replaced whole, one you\n"
           "                   may not write is refused; - writes to standard output\n"
           "  --list-pictures  print the seven built-in pictures as a picture file, a\n"
           "                   comment for every key, and do nothing else\n"
           "  --help           show this and do nothing else\n"
           "  --version        show the version and the licence and do nothing else\n"
           "Exit status: 0 done, 1 the PNG (or the list) could not be written, 2 bad\n"
           "arguments or a bad picture file (then one line FILE:LINE: what is wrong).\n";
}
