// The keys of explore mode, one table: what each key code does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "explore/view.h"
#include "platform/strip.h"

enum class ExploreAct {
    Move,        // along axis, by sign, one sample step when fine
    Zoom,        // in when sign > 0, about the centre
    Wheel,       // zoom as Zoom, about the surface point under the pointer
    Iterations,  // iteration limit up (sign > 0) or down
    ColourStep,  // colour step up or down
    Filled,      // plot the orbits that never escape, or not
    Orbit,       // orbit from b, or from -a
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
    std::string_view row;   // the README's row of keys it belongs to
    ExploreAct act;
    ViewAxis axis = ViewAxis::ReA;
    int sign = 0;
    bool fine = false;
};

// Shift with a cursor key is the extended key of its scan code plus 128,
// which no PC key has, so that explore can tell a sample step from a tenth
// (the wheel's codes are in platform/strip.h).
constexpr std::uint8_t kShifted = 128;

// Every key of explore mode.
std::span<const ExploreKey> explore_keys();
// The entry of key, or nothing for a key explore does not know.
std::optional<ExploreKey> explore_key(ExploreKeyCode key);
// The key help, a few lines for the status strip.
std::span<const std::string_view> explore_help();
