// The command line of cubic3d-render, parsed without side effects: the
// arguments in, what to do (or why not) out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr int RENDERSIZEMIN = 64;      // smallest screen width and height
constexpr int RENDERSIZEMAX = 4096;    // largest
constexpr int RENDERTHREADSMAX = 256;  // a slice has at most 256 rows to share out

struct RENDEROPTSTYP {
    int PICTURE = 0;  // 1 ... 7
    int W = 640, H = 480;
    bool ERASE = false;  // AXISERASE after the picture
    int THREADS = 0;     // 0: every core
    bool STATS = false;
    std::string OUTPUT;  // a file name, or "-" for standard output
};

struct RENDERARGSTYP {
    bool HELP = false;   // --help was given: show the usage and do nothing else
    std::string ERROR;   // not empty: the arguments are bad, and this says why
    RENDEROPTSTYP OPTS;  // otherwise, what to draw and where to put it
};

// The arguments after the program name.
RENDERARGSTYP RENDERARGS(const std::vector<std::string_view>& args);

// The usage text, lines ending in newlines.
std::string RENDERUSAGE();
