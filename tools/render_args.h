// The command line of cubic3d-render, parsed without side effects: the
// arguments in, what to do (or why not) out. One table of options
// (render_options) is what the parser takes, what the usage shows and what
// the manual page is checked against.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frames.h"

constexpr int kRenderSizeMin = 64;       // smallest screen width and height
constexpr int kRenderSizeMax = 7680;     // largest (an 8K poster)
constexpr int kRenderThreadsMax = 256;   // a slice has at most 256 rows to share out
constexpr int kFlightFramesMax = 32767;  // frames of a flight at most: "Bild N" is 16 bits
constexpr int kRecordFpsMax = 50;        // GIF delays are hundredths; 2 is the shortest kept
constexpr int kRecordEveryMax = 256;     // drawn slices a frame at most

// The sample of --julia: its a and b as numbers, or its indices in the
// picture's cube (the cube of the picture drawn at --size).
struct JuliaAt {
    enum class Kind : std::uint8_t { None, Numbers, Index } kind = Kind::None;
    // Re a, Im a, Re b and Im b as given, each a decimal number within -8
    // ... 8, turned into units at the picture's width.
    std::array<std::string, 4> numbers;
    int PX = 0, PY = 0, PZ = 0;
    bool operator==(const JuliaAt&) const = default;
};

struct RenderOpts {
    // 1 ... 7; with a picture file 1 ... kPicturesMax, or 0 where
    // picture_given is no such number: the tool checks it against the file.
    int picture_number = 0;
    std::string picture_given;  // the value of --picture as given
    std::string pictures;       // the picture file, or empty: the built-in pictures
    int w = 640, h = 480;
    bool erase = false;  // AXISERASE after the picture
    int threads = 0;     // 0: every core
    bool stats = false;
    std::string output;  // a file name, or "-" for standard output
    // The drawing as an animation: the GIF to write, or empty.
    std::string record;
    int every = 0;  // drawn slices a frame; 0: as many as make about 4 seconds
    int fps = 0;    // frames a second; 0: not given (25)
    // A flight through the pictures of the picture file.
    bool flight = false;
    int frames = 0;                  // frames of the whole flight
    std::optional<FrameRange> only;  // --frames A-B: only these
    bool list_frames = false;        // print the frames' pictures instead
    bool quiet = false;              // no progress line
    // A poster (--samples): the cube's samples a side, or kSamplesAuto for
    // as many as the screen holds up to kPosterMax; 0: the program's cube.
    int samples = 0;
    // The Julia panel of one sample of the picture, at --size, in place of
    // the picture; kind None: the picture.
    JuliaAt julia;
};

constexpr int kSamplesAuto = -1;

struct RenderArgs {
    bool help = false;  // --help was given: show the usage and do nothing else
    // --version was given (and no --help): show the version and the licence
    // and do nothing else.
    bool version = false;
    // --list-pictures was given alone: print the built-in pictures as a
    // picture file and do nothing else.
    bool list_pictures = false;
    std::string error;  // not empty: the arguments are bad, and this says why
    // With an error: whether the usage follows it. A command line of the
    // wrong shape (an unknown option, one missing) gets it; a bad value
    // only its one line, which says what the option takes.
    bool show_usage = false;
    RenderOpts opts;  // otherwise, what to draw and where to put it
};

// How an option stands in the command line.
enum class RenderOptionUse {
    Optional,  // may be given with a drawing
    Required,  // must be given with a drawing
    Alone,     // a command of its own, with no other argument
};

// One option of the tool. Adding one is one row of the table in
// render_args.cpp, its field in RenderOpts (or RenderArgs), and its
// .TP entry in packaging/cubic3d-render.1, which a test checks.
struct RenderOption {
    std::string_view name;   // "--size"
    std::string_view value;  // what follows it ("WxH"), or empty: a switch
    RenderOptionUse use;
    // For the usage: what it does, broken into lines there.
    std::string_view help;
    // Takes the value (empty for a switch) into ARGS; returns why it is
    // bad, or nothing. The options are taken in the order of the table, so
    // that one may depend on those above it (--picture on --pictures).
    std::string (*take)(std::string_view value, RenderArgs& args);
};

// The options, in the order of the usage.
std::span<const RenderOption> render_options();

// The arguments after the program name.
RenderArgs render_args(const std::vector<std::string_view>& args);

// The usage text, lines ending in newlines.
std::string render_usage();
