// The keys of explore mode, one table: what each key code does, and the
// rows the README, the manual page and the key help list them by.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "explore/view.h"
#include "platform/strip.h"

enum class ExploreAct {
    Move,        // along axis, by sign, one sample step when fine
    Zoom,        // in when sign > 0, about the centre
    Wheel,       // zoom as Zoom, about the surface point under the pointer
    Iterations,  // iteration limit doubled (sign > 0) or halved
    Lowest,      // the lowest plotted escape count up or down by one
    ColourStep,  // colour step up or down
    Filled,      // plot the orbits that never escape, or not
    Orbit,       // the next orbit rule: -a, +a, both, b
    Julia,       // the Julia panel beside the picture, or not
    Picture,     // the next picture of the list (sign > 0) or the one before
    Play,        // the fixed parameter played forward (sign > 0) or backward
    Turn,        // the cube a quarter turn about axis about, by sign
    Fix,         // axis the fixed parameter
    Back,        // the view before
    Home,        // the view explore started with
    Save,        // append the view to cubic3d-views.toml
    Help,        // key help on or off
    End,
};

// A key as the key queue gives it: a character, or an extended key (0 and
// its code).
struct ExploreKeyCode {
    bool extended = false;
    std::uint8_t code = 0;
    bool operator==(const ExploreKeyCode&) const = default;
};

struct ExploreKey {
    ExploreKeyCode key;
    std::string_view name;  // the key by itself
    std::string_view row;   // the row of keys it belongs to (ExploreRow::keys)
    ExploreAct act;
    ViewAxis axis = ViewAxis::ReA;
    int sign = 0;
    bool fine = false;
    CubeAxis about = CubeAxis::X;  // of Turn
};

// A row of the key lists: keys that belong together, as the README's table
// and the manual page's EXPLORE MODE write them, and the row's part of the
// key help in the status strip. The pointer's rows and F12 (which the back
// end takes) have no key codes.
struct ExploreRow {
    std::string_view keys;    // "← →", "mouse wheel", "click"
    std::string_view manual;  // "Left, Right"
    std::string_view help;    // ASCII: "Left Right: Re a"
};

// Shift with a cursor key is the extended key of its scan code plus 128,
// which no PC key has, so that explore can tell a sample step from a tenth
// (the wheel's codes are in platform/strip.h).
constexpr std::uint8_t kShifted = 128;

// Every key of explore mode.
std::span<const ExploreKey> explore_keys();
// The entry of key, or nothing for a key explore does not know.
std::optional<ExploreKey> explore_key(ExploreKeyCode key);
// Every row, in the README's order.
std::span<const ExploreRow> explore_rows();
// The key help: the rows' help, as many as fit on each line of columns
// characters.
std::vector<std::string> explore_help(std::size_t columns);
