// The render tool's command line: any arguments at all give exactly one of
// usage, a reason to refuse, the list of the built-in pictures (for
// --list-pictures alone), or options that are within their ranges and are
// what the arguments say. Used by the libFuzzer target and by the test
// that replays its corpus.
//
// Input format: the arguments after the program name, each ended by a NUL
// byte (the last one needs none); an empty input is no argument at all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/picture.h"
#include "render_args.h"

namespace render_args_check {

inline std::vector<std::string> split(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    if (size == 0) {
        return args;
    }
    args.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    if (data[size - 1] == 0) {
        args.pop_back();
    }
    return args;
}

// The value of a string of decimal digits, -1 when it is none or too long.
inline long digits(std::string_view s) {
    if (s.empty()) {
        return -1;
    }
    long v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9' || v > 100000000) {
            return -1;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

inline bool same(const RenderOpts& a, const RenderOpts& b) {
    return a.picture_number == b.picture_number && a.w == b.w && a.h == b.h && a.erase == b.erase &&
           a.threads == b.threads && a.stats == b.stats && a.output == b.output &&
           a.pictures == b.pictures && a.picture_given == b.picture_given && a.record == b.record &&
           a.every == b.every && a.fps == b.fps && a.flight == b.flight && a.frames == b.frames &&
           a.only.has_value() == b.only.has_value() &&
           (!a.only || (a.only->first == b.only->first && a.only->last == b.only->last)) &&
           a.list_frames == b.list_frames && a.quiet == b.quiet && a.samples == b.samples &&
           a.julia == b.julia;
}

// An empty result, or what went wrong.
inline std::string check(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> strings = split(data, size);
    const std::vector<std::string_view> args(strings.begin(), strings.end());
    const RenderArgs r = render_args(args);
    bool help = false, version = false;
    for (const std::string_view a : args) {
        help = help || a == "--help";
        version = version || a == "--version";
    }
    const RenderArgs again = render_args(args);
    if (again.help != r.help || again.error != r.error || !same(again.opts, r.opts) ||
        again.list_pictures != r.list_pictures) {
        return "two answers to the same arguments";
    }
    if (r.help != help) {
        return help ? "--help not seen" : "usage without --help";
    }
    if (r.help) {
        return r.error.empty() && !r.list_pictures ? "" : "usage and a refusal or list at once";
    }
    // --version goes before everything but --help.
    if (r.version != version) {
        return version ? "--version not seen" : "the version without --version";
    }
    if (r.version) {
        return r.error.empty() && !r.list_pictures ? ""
                                                   : "the version and a refusal or list at once";
    }
    const bool list = args.size() == 1 && args[0] == "--list-pictures";
    if (r.list_pictures != list) {
        return list ? "--list-pictures alone not seen" : "a list of pictures for other arguments";
    }
    if (r.list_pictures) {
        return r.error.empty() ? "" : "a list and a refusal at once";
    }
    if (!r.error.empty()) {
        return {};
    }

    // Accepted: walk the arguments as options and their values.
    const RenderOpts& o = r.opts;
    RenderOpts want;
    bool picture = false, output = false, pictures = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--erase" || a == "--stats") {
            (a == "--erase" ? want.erase : want.stats) = true;
            continue;
        }
        if (a == "--flight" || a == "--list-frames" || a == "--quiet") {
            (a == "--flight" ? want.flight : a == "--quiet" ? want.quiet : want.list_frames) = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            return "accepted \"" + std::string(a) + "\" at the end";
        }
        const std::string_view v = args[++i];
        if (a == "--picture") {
            picture = true;
            const long n = digits(v);
            want.picture_number = static_cast<int>(n >= 1 && n <= 999 ? n : 0);
            want.picture_given = std::string(v);
        } else if (a == "--size") {
            const std::size_t x = v.find('x');
            if (x == std::string_view::npos) {
                return "accepted the size \"" + std::string(v) + "\"";
            }
            want.w = static_cast<int>(digits(v.substr(0, x)));
            want.h = static_cast<int>(digits(v.substr(x + 1)));
        } else if (a == "--threads") {
            want.threads = static_cast<int>(digits(v));
        } else if (a == "--samples") {
            want.samples = v == "auto" ? kSamplesAuto : static_cast<int>(digits(v));
        } else if (a == "--julia") {
            // Three sample indices or four numbers, between commas.
            std::vector<std::string> parts(1);
            for (const char c : v) {
                if (c == ',') {
                    parts.emplace_back();
                } else {
                    parts.back() += c;
                }
            }
            if (parts.size() == 3) {
                want.julia.kind = JuliaAt::Kind::Index;
                want.julia.PX = static_cast<int>(digits(parts[0]));
                want.julia.PY = static_cast<int>(digits(parts[1]));
                want.julia.PZ = static_cast<int>(digits(parts[2]));
            } else if (parts.size() == 4) {
                want.julia.kind = JuliaAt::Kind::Numbers;
                for (std::size_t k = 0; k < 4; ++k) {
                    want.julia.numbers[k] = parts[k];
                }
            } else {
                return "accepted the sample \"" + std::string(v) + "\"";
            }
        } else if (a == "--output") {
            output = true;
            want.output = std::string(v);
        } else if (a == "--pictures") {
            pictures = true;
            want.pictures = std::string(v);
        } else if (a == "--record") {
            want.record = std::string(v);
        } else if (a == "--every" || a == "--fps" || a == "--of") {
            (a == "--every" ? want.every
             : a == "--fps" ? want.fps
                            : want.frames) = static_cast<int>(digits(v));
        } else if (a == "--frames") {
            const std::size_t dash = v.find('-');
            if (dash == std::string_view::npos) {
                want.frames = static_cast<int>(digits(v));
            } else {
                want.only = FrameRange{static_cast<int>(digits(v.substr(0, dash))),
                                       static_cast<int>(digits(v.substr(dash + 1)))};
            }
        } else {
            return "accepted the argument \"" + std::string(a) + "\"";
        }
    }
    if (o.flight) {
        // A flight: frames within their range, written somewhere or listed.
        if (!pictures || picture || o.frames < 1 || o.frames > kFlightFramesMax ||
            (!output && !o.list_frames)) {
            return "a flight accepted without its file, its frames or its output";
        }
        if (o.only && (o.only->first > o.only->last || o.only->last >= o.frames)) {
            return "frames outside the flight";
        }
        return same(o, want) ? "" : "the flight's options differ from the arguments";
    }
    if (!picture || (!output && o.record.empty())) {
        return "accepted without --picture or --output";
    }
    if (o.every < 0 || o.every > kRecordEveryMax || o.fps < 0 || o.fps > kRecordFpsMax) {
        return "every " + std::to_string(o.every) + ", fps " + std::to_string(o.fps);
    }
    // With a picture file the tool checks N against it: 0 stands for no
    // number of a picture.
    if (o.picture_number < (pictures ? 0 : 1) || o.picture_number > (pictures ? 999 : 7)) {
        return "picture " + std::to_string(o.picture_number);
    }
    if (o.w < kRenderSizeMin || o.w > kRenderSizeMax || o.h < kRenderSizeMin ||
        o.h > kRenderSizeMax) {
        return "size " + std::to_string(o.w) + "x" + std::to_string(o.h);
    }
    if (o.threads < 0 || o.threads > kRenderThreadsMax) {
        return "threads " + std::to_string(o.threads);
    }
    // A poster's cube fits its screen: min(W, H) >= 2 N + 4.
    if (o.samples != 0 && o.samples != kSamplesAuto &&
        (o.samples < 1 || o.samples > kPosterMax || std::min(o.w, o.h) < 2 * o.samples + 4 ||
         o.erase || !o.record.empty())) {
        return "samples " + std::to_string(o.samples) + " on " + std::to_string(o.w) + "x" +
               std::to_string(o.h);
    }
    if (o.output.empty() && o.record.empty()) {
        return "no output";
    }
    // A Julia panel: indices within the largest cube, one drawing alone.
    if (o.julia.kind == JuliaAt::Kind::Index &&
        (o.julia.PX > kPosterMax || o.julia.PY > kPosterMax || o.julia.PZ > kPosterMax ||
         o.julia.PX < 0 || o.julia.PY < 0 || o.julia.PZ < 0)) {
        return "julia sample outside every cube";
    }
    if (o.julia.kind != JuliaAt::Kind::None &&
        (o.erase || o.samples != 0 || !o.record.empty() || o.output.empty())) {
        return "a Julia panel with another drawing";
    }
    if (pictures && o.pictures.empty()) {
        return "no picture file";
    }
    if (!same(o, want)) {
        return "options differ from the arguments: picture " + std::to_string(o.picture_number) +
               ", size " + std::to_string(o.w) + "x" + std::to_string(o.h) + ", threads " +
               std::to_string(o.threads) + ", output \"" + o.output + "\"";
    }
    return {};
}

}  // namespace render_args_check
