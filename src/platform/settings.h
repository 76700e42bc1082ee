// The settings of the environment, one row each: the code reads each by its
// row (setting_or_exit), `cubic3d --help` lists them from the table, and the
// README and the manual page cubic3d(6) are checked against it
// (tests/platform/settings_test.cpp).
//
// A new setting is one row here, plus a parse function and the call
//     setting_or_exit(setting("CUBIC3D_NAME"), parse)
// where it is used; the test then asks for its entries in the README's
// table of settings and under ENVIRONMENT in packaging/cubic3d.6.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime.h"

struct Setting {
    std::string_view name;  // "CUBIC3D_WINDOW"
    // Beside the name in --help: NAME=values ("1|0").
    std::string_view values;
    // The values a bad one is told of: "NAME must be ACCEPTED".
    std::string_view accepted;
    // What it does, for --help, broken into lines there.
    std::string_view help;
};

inline constexpr Setting kSettings[] = {
    {"CUBIC3D_ADAPTER", "vga|ega|cga|herc", "vga, ega, cga or herc",
     "graphics adapter to emulate (default vga)"},
    {"CUBIC3D_WINDOW", "1|0", "1, 0, yes, no, true or false",
     "a window instead of the full screen (also yes/no, true/false; default 0)"},
    {"CUBIC3D_SCALE", "fill|integer", "fill or integer",
     "on a screen that is no whole multiple of the picture: fill it (smoothed; the default), "
     "or whole-number scaling with black borders"},
    {"CUBIC3D_FIRST_HITS", "1|0", "1, 0, yes, no, true or false",
     "explore mode's first hits: a moved view takes from the view before what it saw along "
     "every line of sight, and draws faster (also yes/no, true/false; default 1)"},
    {"CUBIC3D_REUSE_MIB", "MIB", "a whole number of MiB from 0 to 65536",
     "the most memory for explore mode's count table, the escape counts of recent views, for "
     "the samples the first hits do not know: 0 (none) to 65536 MiB (default 256; it starts "
     "at 1 MiB and grows only where orbits are long)"},
};

// The row of NAME; a name that has none does not compile.
consteval const Setting& setting(std::string_view name) {
    for (const Setting& s : kSettings) {
        if (s.name == name) {
            return s;
        }
    }
    throw "no such setting";  // not a constant expression: the call does not compile
}

// Setting S as PARSE reads it (the empty string when it is not set); a
// value PARSE does not take ends the program with exit code 2 before
// anything opens, with one line that names the values it takes.
template <class T>
T setting_or_exit(const Setting& s, std::optional<T> (*parse)(std::string_view)) {
    const char* env = std::getenv(std::string(s.name).c_str());
    const std::optional<T> value = parse(env != nullptr ? env : "");
    if (!value) {
        std::fprintf(stderr, "cubic3d: %.*s must be %.*s\n", static_cast<int>(s.name.size()),
                     s.name.data(), static_cast<int>(s.accepted.size()), s.accepted.data());
        halt(2);
    }
    return *value;
}
