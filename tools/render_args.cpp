#include "render_args.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "common/echo.h"
#include "common/units.h"
#include "common/usage_text.h"
#include "frames.h"
#include "params/picture.h"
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
        a.opts.picture_number = number(v, 1, kPicturesMax).value_or(0);
        return {};
    }
    const std::optional<int> n = number(v, 1, 7);
    if (!n) {
        return "--picture must be a number from 1 to 7, not " + quoted(v);
    }
    a.opts.picture_number = *n;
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

std::string take_samples(std::string_view v, RenderArgs& a) {
    if (v == "auto") {
        a.opts.samples = kSamplesAuto;
        return {};
    }
    const std::optional<int> n = number(v, 1, kPosterMax);
    if (!n) {
        return "--samples must be auto or a number of samples a side from 1 to " +
               std::to_string(kPosterMax) + ", not " + quoted(v);
    }
    a.opts.samples = *n;
    return {};
}

// The parts of v between commas.
std::vector<std::string_view> comma_parts(std::string_view v) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = v.find(',');
        parts.push_back(v.substr(0, comma));
        if (comma == std::string_view::npos) {
            return parts;
        }
        v.remove_prefix(comma + 1);
    }
}

std::string take_julia(std::string_view v, RenderArgs& a) {
    const std::vector<std::string_view> parts = comma_parts(v);
    JuliaAt& j = a.opts.julia;
    if (parts.size() == 3) {
        const std::optional<int> x = number(parts[0], 0, kPosterMax);
        const std::optional<int> y = number(parts[1], 0, kPosterMax);
        const std::optional<int> z = number(parts[2], 0, kPosterMax);
        if (x && y && z) {
            j.kind = JuliaAt::Kind::Index;
            j.PX = *x;
            j.PY = *y;
            j.PZ = *z;
            return {};
        }
    } else if (parts.size() == 4) {
        bool ok = true;
        for (std::size_t i = 0; i < 4; ++i) {
            // The range is the same at every width: -8 to just under 8.
            ok = ok && units_of_decimal(parts[i], 16).fault == DecimalFault::None;
            j.numbers[i] = std::string(parts[i]);
        }
        if (ok) {
            j.kind = JuliaAt::Kind::Numbers;
            return {};
        }
    }
    j = JuliaAt();
    return "--julia must be RE_A,IM_A,RE_B,IM_B, four numbers from -8 to 8 (0.25,0,-0.5,0.1), "
           "or PX,PY,PZ, a sample of the picture's cube, not " +
           quoted(v);
}

// Why a command line does not make a drawing, a recording or a flight,
// and whether the usage follows (a wrong shape) or not (a bad value).
struct ModeFault {
    ModeFault() = default;
    ModeFault(std::string w, bool u = true) : why(std::move(w)), usage(u) {}
    ModeFault(const char* w) : why(w) {}
    std::string why;
    bool usage = true;
};

// What a recording or a flight needs besides its own options, and what it
// cannot go with; given says which options are on the command line.
ModeFault check_modes(const RenderArgs& r, const auto& given) {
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
    if (o.julia.kind != JuliaAt::Kind::None &&
        (!o.record.empty() || o.flight || o.erase || o.samples != 0)) {
        return "--julia draws the Julia panel of one sample: it goes with neither --record, "
               "--flight, --samples nor --erase";
    }
    if (o.samples != 0) {
        if (!o.record.empty() || o.flight || o.erase) {
            return "--samples draws one poster: it goes with neither --record, --flight nor "
                   "--erase";
        }
        // The screen holds a cube of min(W, H) / 2 - 2 samples a side.
        const int holds = screen_layout(static_cast<std::int16_t>(o.w - 1),
                                        static_cast<std::int16_t>(o.h - 1), kPosterMax)
                              .PLEN;
        if (o.samples > holds) {
            const std::string need = std::to_string(2 * o.samples + 4);
            return {"--samples " + std::to_string(o.samples) + " needs a screen of at least " +
                        need + "x" + need + " pixels (--size WxH); " + std::to_string(o.w) + "x" +
                        std::to_string(o.h) + " holds " + std::to_string(holds) + " samples a side",
                    false};
        }
    }
    for (const char* name : {"--frames", "--of", "--list-frames"}) {
        if (given(name) && !o.flight) {
            return std::string(name) + " goes with --flight";
        }
    }
    if (const std::string f = asked_format(o.record); !f.empty() && f != "gif") {
        return {"--record writes a GIF (NAME.gif), not " + quoted(o.record), false};
    }
    if (!o.flight) {
        if (!given("--picture")) {
            return "--picture is missing";
        }
        if (!given("--output") && o.record.empty()) {
            return "--output is missing";
        }
        if (const std::string f = asked_format(o.output); !f.empty() && f != "png") {
            return {"--output writes a PNG (NAME.png, or - for standard output), not " +
                        quoted(o.output) +
                        (f == "gif" ? "; --record writes the drawing as a GIF" : ""),
                    false};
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
        return {"--frames " + std::to_string(o.only->first) + "-" + std::to_string(o.only->last) +
                    " lies outside the flight: its frames are 0 to " + std::to_string(o.frames - 1),
                false};
    }
    if (o.list_frames) {
        if (o.frames > kPicturesMax) {
            // Frame F is picture F + 1 of the list only where a picture file
            // can hold them all; any frame is still drawn alone with
            // --frames F-F.
            return {"--list-frames lists flights of up to " + std::to_string(kPicturesMax) +
                        " frames, the most a picture file holds; draw frame F alone with "
                        "--frames F-F --of " +
                        std::to_string(o.frames),
                    false};
        }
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
        return {"--output of a flight must be a file, not standard output", false};
    }
    if (const std::string f = asked_format(o.output); !f.empty() && f != "png" && f != "gif") {
        return {
            "--output of a flight writes a GIF (NAME.gif) or numbered PNG files "
            "(frames/%05d.png), not " +
                quoted(o.output),
            false};
    }
    if (o.only && names_a_gif(o.output)) {
        // A GIF is the whole flight; some of its frames are drawn elsewhere
        // as numbered files, which the whole run makes the same.
        return {
            "--frames A-B draws frames of a flight as numbered PNG files "
            "(frames/%05d.png), not into one GIF: a GIF takes the whole flight, --frames N",
            false};
    }
    if (!names_a_gif(o.output)) {
        // Numbered PNG files, then: the name needs its number field.
        std::string error;
        if (!frame_pattern(o.output, error)) {
            return {"--output of a flight must be a GIF (NAME.gif) or numbered PNG files: " + error,
                    false};
        }
        if (given("--fps")) {
            return "--fps is the frame rate of a GIF: numbered PNG files have none";
        }
    }
    return {};
}

// clang-format off
const RenderOption kOptions[] = {
    {"--pictures", "FILE", RenderOptionUse::Optional,
     "the pictures of the picture file FILE (TOML, cubic3d-pictures(5)) instead of the "
     "seven built-in ones",
     take_pictures},
    {"--picture", "N", RenderOptionUse::Optional,
     "the picture, 1 to 7, or 1 to the number of pictures in FILE",
     take_picture},
    {"--size", "WxH", RenderOptionUse::Optional,
     "the screen, 64x64 to 7680x7680 pixels (default 640x480)",
     take_size},
    {"--samples", "N", RenderOptionUse::Optional,
     "a poster: a cube of N samples a side, 1 to 2048 and at most the edge's fixed-point "
     "units, or auto: as many as the screen holds (min(W, H) / 2 - 2), at most 2048 and the "
     "edge's units, and beyond 256 only as many as span the edge within one step; the texts "
     "at N / 256 times the font (default: the program's cube, at most 256)",
     take_samples},
    {"--julia", "SAMPLE", RenderOptionUse::Optional,
     "the Julia panel of a sample of the picture in place of the picture, WxH pixels: the "
     "filled Julia set of its cubic, u from -2 to 2 along the shorter side, by the picture's "
     "limit and colours, the orbits of -a (yellow) and +a (cyan) over it; SAMPLE is RE_A,IM_A,"
     "RE_B,IM_B (its a and b) or PX,PY,PZ (its indices in the cube of the picture at WxH)",
     take_julia},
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
    {"--output", "FILE", RenderOptionUse::Optional,
     "the PNG to write; an existing FILE is replaced whole, one you may not write is "
     "refused; - writes to standard output; with --flight the GIF (NAME.gif) or a pattern "
     "with one number field for numbered PNG files (frames/%05d.png)",
     take_output},
    {"--record", "FILE", RenderOptionUse::Optional,
     "record the drawing as it builds up into the GIF FILE, the finished picture held 2 "
     "seconds, looping (--output is then optional)",
     take_record},
    {"--every", "K", RenderOptionUse::Optional,
     "with --record, a frame every K drawn slices, 1 to 256 (default: about 4 seconds of "
     "frames)",
     take_every},
    {"--fps", "F", RenderOptionUse::Optional,
     "the frames a second of the GIF of --record or --flight, 1 to 50 (default 25)",
     take_fps},
    {"--flight", "", RenderOptionUse::Optional,
     "fly through the pictures of FILE in order: frame 0 is the first, the last frame the "
     "last, and the numbers move by equal steps between them",
     [](std::string_view, RenderArgs& a) { a.opts.flight = true; return std::string(); }},
    {"--frames", "N|A-B", RenderOptionUse::Optional,
     "with --flight, the N frames of the flight, 1 to 32767; or only frames A to B "
     "(counted from 0) of a flight of --of N frames, as numbered PNG files",
     take_frames},
    {"--of", "N", RenderOptionUse::Optional,
     "the frames of the whole flight, with --frames A-B",
     take_of},
    {"--list-frames", "", RenderOptionUse::Optional,
     "with --flight, print the pictures of the frames as a picture file (frame F is picture "
     "F + 1) and draw nothing",
     [](std::string_view, RenderArgs& a) { a.opts.list_frames = true; return std::string(); }},
    {"--quiet", "", RenderOptionUse::Optional,
     "show no progress line (shown on a terminal when a run takes more than a second)",
     [](std::string_view, RenderArgs& a) { a.opts.quiet = true; return std::string(); }},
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
    if (alone) {
        return r;
    }
    const auto given = [&](std::string_view name) { return seen[find_option(name) - kOptions]; };
    if (ModeFault f = check_modes(r, given); !f.why.empty()) {
        return bad(std::move(f.why), f.usage);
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
                    "indexed PNG (--output), or records the drawing as a GIF (--record); with\n"
                    "--julia it saves the Julia panel of one of its samples instead. With\n"
                    "--flight it draws the frames of a flight through the pictures of FILE into\n"
                    "a GIF or numbered PNG files (--output).\n";
    constexpr std::size_t kColumn = 19;  // where the help of an option starts
    for (const RenderOption& o : kOptions) {
        u += usage_row(with_value(o), o.help, kColumn);
    }
    return u +
           "Exit status: 0 done, 1 the PNG (or the list) could not be written, 2 bad\n"
           "arguments, an output with no folder to go to, or a bad picture file (then a\n"
           "line FILE:LINE: what is wrong for each of its mistakes).\n";
}
