// The command line of cubic3d-render, parsed without side effects: the
// arguments in, what to do (or why not) out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frames.h"

constexpr int kRenderSizeMin = 64;        // smallest screen width and height
constexpr int kRenderSizeMax = 4096;      // largest
constexpr int kRenderThreadsMax = 256;    // a slice has at most 256 rows to share out
constexpr int kFlightFramesMax = 100000;  // frames of a flight at most
constexpr int kRecordFpsMax = 50;         // GIF delays are hundredths; 2 is the shortest kept
constexpr int kRecordEveryMax = 256;      // drawn slices a frame at most

struct RenderOpts {
    int PICTURE = 0;       // 1 ... 7, or with a picture file 1 ... kPicturesMax
    std::string pictures;  // the picture file, or empty: the built-in pictures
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
};

struct RenderArgs {
    bool help = false;  // --help was given: show the usage and do nothing else
    // --list-pictures was given alone: print the built-in pictures as a
    // picture file and do nothing else.
    bool list_pictures = false;
    std::string error;  // not empty: the arguments are bad, and this says why
    RenderOpts opts;    // otherwise, what to draw and where to put it
};

// The arguments after the program name.
RenderArgs render_args(const std::vector<std::string_view>& args);

// The usage text, lines ending in newlines.
std::string render_usage();
