#include "render_args.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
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

std::string quoted(std::string_view v) {
    std::string q(1, '"');
    q.append(v).push_back('"');
    return q;
}

std::string take_record(std::string_view v, RenderArgs& a) {
    if (v.empty() || v == "-") {
        return "--record needs the name of the GIF file to write";
    }
    a.opts.record = std::string(v);
    return {};
}

std::string take_every(std::string_view v, RenderArgs& a) {
    const std::optional<int> n = number(v, 1, kRecordEveryMax);
    if (!n) {
        return "--every must be a number of drawn slices from 1 to " +
               std::to_string(kRecordEveryMax) + ", not " + quoted(v);
    }
    a.opts.every = *n;
    return {};
}

std::string take_fps(std::string_view v, RenderArgs& a) {
    const std::optional<int> n = number(v, 1, kRecordFpsMax);
    if (!n) {
        return "--fps must be a number of frames a second from 1 to " +
               std::to_string(kRecordFpsMax) + ", not " + quoted(v);
    }
    a.opts.fps = *n;
    return {};
}

std::string take_frames(std::string_view v, RenderArgs& a) {
    if (!v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos) {
        const std::optional<int> n = number(v, 1, kFlightFramesMax);
        if (!n) {
            return "--frames must be a number of frames from 1 to " +
                   std::to_string(kFlightFramesMax) + ", not " + quoted(v);
        }
        a.opts.frames = *n;
        return {};
    }
    std::string error;
    a.opts.only = frame_range(v, error);
    return error;
}

std::string take_of(std::string_view v, RenderArgs& a) {
    const std::optional<int> n = number(v, 1, kFlightFramesMax);
    if (!n) {
        return "--of must be the number of frames of the whole flight, 1 to " +
               std::to_string(kFlightFramesMax) + ", not " + quoted(v);
    }
    a.opts.frames = *n;
    return {};
}

bool ends_with_gif(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return tail == ".gif";
}

// What a recording or a flight needs besides its own options, and what it
// cannot go with; given says which options are on the command line.
std::string check_modes(const RenderArgs& r, const auto& given) {
    const RenderOpts& o = r.opts;
    if (!o.record.empty() && o.flight) {
        return "--record records one picture; a flight is written with --output";
    }
    if (given("--every") && o.record.empty()) {
        return "--every goes with --record";
    }
    if (given("--fps") && o.record.empty() && !o.flight) {
        return "--fps goes with --record or --flight";
    }
    for (const char* name : {"--frames", "--of", "--list-frames"}) {
        if (given(name) && !o.flight) {
            return std::string(name) + " goes with --flight";
        }
    }
    if (!o.flight) {
        if (!given("--picture")) {
            return "--picture is missing";
        }
        if (!given("--output") && o.record.empty()) {
            return "--output is missing";
        }
        return {};
    }
    if (o.pictures.empty()) {
        return "--flight needs --pictures FILE, the pictures to fly through";
    }
    if (given("--picture")) {
        return "--flight draws the frames of the flight: it takes no --picture";
    }
    if (!given("--frames")) {
        return "--flight needs --frames N, the number of frames";
    }
    if (o.only && !given("--of")) {
        return "--frames A-B needs --of N, the number of frames of the whole flight";
    }
    if (!o.only && given("--of")) {
        return "--of goes with --frames A-B";
    }
    if (o.only && o.only->last >= o.frames) {
        return "--frames " + std::to_string(o.only->first) + "-" + std::to_string(o.only->last) +
               " lies outside the flight: its frames are 0 to " + std::to_string(o.frames - 1);
    }
    if (o.list_frames) {
        if (given("--output") || o.only) {
            return "--list-frames prints the pictures of the whole flight and writes nothing "
                   "else: it takes no --output or --frames A-B";
        }
        return {};
    }
    if (!given("--output")) {
        return "--output is missing";
    }
    if (o.output == "-") {
        return "--output of a flight must be a file, not standard output";
    }
    if (!ends_with_gif(o.output) || looks_like_pattern(o.output)) {
        // Numbered PNG files, then: the name needs its number field.
        std::string error;
        if (!frame_pattern(o.output, error)) {
            return "--output of a flight must be a GIF (NAME.gif) or numbered PNG files: " + error;
        }
    }
    return {};
}

// The options of recordings and flights: their names, whether they take a
// value, and where it goes (an error text when it is bad).
struct RecordOption {
    std::string_view name;
    bool value;
    std::string (*take)(std::string_view, RenderArgs&);
};

const RecordOption kRecordOptions[] = {
    {"--record", true, take_record},
    {"--every", true, take_every},
    {"--fps", true, take_fps},
    {"--flight", false,
     [](std::string_view, RenderArgs& a) {
         a.opts.flight = true;
         return std::string();
     }},
    {"--frames", true, take_frames},
    {"--of", true, take_of},
    {"--list-frames", false,
     [](std::string_view, RenderArgs& a) {
         a.opts.list_frames = true;
         return std::string();
     }},
    {"--quiet", false,
     [](std::string_view, RenderArgs& a) {
         a.opts.quiet = true;
         return std::string();
     }},
};

}  // namespace

RenderArgs render_args(const std::vector<std::string_view>& args) {
    for (const std::string_view a : args) {
        if (a == "--help") {
            RenderArgs r;
            r.help = true;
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
    bool record_seen[std::size(kRecordOptions)] = {};
    std::string_view record_values[std::size(kRecordOptions)];
    std::string_view picture_text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const auto once = [&](bool& seen) {
            const bool first = !seen;
            seen = true;
            return first;
        };
        const auto mine = std::find_if(std::begin(kRecordOptions), std::end(kRecordOptions),
                                       [&](const RecordOption& o) { return o.name == a; });
        if (mine != std::end(kRecordOptions)) {
            const std::size_t row = static_cast<std::size_t>(mine - std::begin(kRecordOptions));
            if (!once(record_seen[row])) {
                return bad(std::string(a) + " is given twice");
            }
            if (mine->value) {
                if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                    return bad(std::string(a) + " needs a value");
                }
                record_values[row] = args[++i];
            }
            continue;
        }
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
    if (picture) {
        // With a picture file the tool checks N against the pictures in it.
        const int last = pictures ? kPicturesMax : 7;
        const std::optional<int> n = number(picture_text, 1, last);
        if (!n) {
            return bad("--picture must be a number from 1 to " + std::to_string(last) + ", not \"" +
                       std::string(picture_text) + "\"");
        }
        o.PICTURE = *n;
    }
    for (std::size_t row = 0; row < std::size(kRecordOptions); ++row) {
        if (record_seen[row]) {
            if (std::string why = kRecordOptions[row].take(record_values[row], r); !why.empty()) {
                return bad(std::move(why));
            }
        }
    }
    const auto given = [&](std::string_view name) {
        if (name == "--picture") {
            return picture;
        }
        if (name == "--output") {
            return output;
        }
        for (std::size_t row = 0; row < std::size(kRecordOptions); ++row) {
            if (kRecordOptions[row].name == name) {
                return record_seen[row];
            }
        }
        return false;
    };
    if (std::string why = check_modes(r, given); !why.empty()) {
        return bad(std::move(why));
    }
    return r;
}

std::string render_usage() {
    return "usage: cubic3d-render [--pictures FILE] --picture N [--size WxH] [--erase]\n"
           "                      [--threads T] [--stats] --output FILE.png\n"
           "       cubic3d-render --list-pictures\n"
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
           "  --output FILE    the PNG to write, replacing FILE; - writes to standard output\n"
           "  --list-pictures  print the seven built-in pictures as a picture file, a\n"
           "                   comment for every key, and do nothing else\n"
           "  --help           show this and do nothing else\n"
           "Exit status: 0 done, 1 the PNG (or the list) could not be written, 2 bad\n"
           "arguments or a bad picture file (then one line FILE:LINE: what is wrong).\n";
}
