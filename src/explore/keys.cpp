#include "explore/keys.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint8_t kLeft = 75, kRight = 77, kUp = 72, kDown = 80, kPageUp = 73, kPageDown = 81,
                       kHomeKey = 71;

constexpr ExploreKeyCode ext(std::uint8_t code) {
    return {true, code};
}
constexpr ExploreKeyCode chr(char c) {
    return {false, static_cast<std::uint8_t>(c)};
}

using enum ExploreAct;
using enum ViewAxis;

constexpr std::array kKeys = {
    ExploreKey{ext(kLeft), "Left", "← →", Move, ReA, -1},
    ExploreKey{ext(kRight), "Right", "← →", Move, ReA, +1},
    ExploreKey{ext(kDown), "Down", "↓ ↑", Move, ImA, -1},
    ExploreKey{ext(kUp), "Up", "↓ ↑", Move, ImA, +1},
    ExploreKey{ext(kPageDown), "Page Down", "Page Down, Page Up", Move, ReB, -1},
    ExploreKey{ext(kPageUp), "Page Up", "Page Down, Page Up", Move, ReB, +1},
    ExploreKey{chr('['), "[", "[ ]", Move, ImB, -1},
    ExploreKey{chr(']'), "]", "[ ]", Move, ImB, +1},
    ExploreKey{ext(kLeft + kShifted), "Shift+Left", "Shift with any of these", Move, ReA, -1, true},
    ExploreKey{ext(kRight + kShifted), "Shift+Right", "Shift with any of these", Move, ReA, +1,
               true},
    ExploreKey{ext(kDown + kShifted), "Shift+Down", "Shift with any of these", Move, ImA, -1, true},
    ExploreKey{ext(kUp + kShifted), "Shift+Up", "Shift with any of these", Move, ImA, +1, true},
    ExploreKey{ext(kPageDown + kShifted), "Shift+Page Down", "Shift with any of these", Move, ReB,
               -1, true},
    ExploreKey{ext(kPageUp + kShifted), "Shift+Page Up", "Shift with any of these", Move, ReB, +1,
               true},
    // Shift+[ and Shift+] type braces on most layouts.
    ExploreKey{chr('{'), "Shift+[", "Shift with any of these", Move, ImB, -1, true},
    ExploreKey{chr('}'), "Shift+]", "Shift with any of these", Move, ImB, +1, true},
    ExploreKey{chr('+'), "+", "+ −", Zoom, ReA, +1},
    // = is + without Shift on many layouts.
    ExploreKey{chr('='), "=", "+ −", Zoom, ReA, +1},
    ExploreKey{chr('-'), "-", "+ −", Zoom, ReA, -1},
    ExploreKey{ext(kWheelUp), "wheel up", "mouse wheel", Wheel, ReA, +1},
    ExploreKey{ext(kWheelDown), "wheel down", "mouse wheel", Wheel, ReA, -1},
    ExploreKey{chr('i'), "I", "I, Shift+I", Iterations, ReA, +1},
    ExploreKey{chr('I'), "Shift+I", "I, Shift+I", Iterations, ReA, -1},
    ExploreKey{chr('f'), "F", "F", Filled},
    ExploreKey{chr('F'), "Shift+F", "F", Filled},
    ExploreKey{chr('c'), "C", "C, Shift+C", ColourStep, ReA, +1},
    ExploreKey{chr('C'), "Shift+C", "C, Shift+C", ColourStep, ReA, -1},
    ExploreKey{chr('o'), "O", "O", Orbit},
    ExploreKey{chr('O'), "Shift+O", "O", Orbit},
    ExploreKey{chr('\b'), "Backspace", "Backspace", Back},
    ExploreKey{ext(kHomeKey), "Home", "Home", Home},
    ExploreKey{chr('s'), "S", "S", Save},
    ExploreKey{chr('S'), "Shift+S", "S", Save},
    ExploreKey{chr('h'), "H", "H", Help},
    ExploreKey{chr('H'), "Shift+H", "H", Help},
    ExploreKey{chr('\x1b'), "Esc", "Esc", End},
    ExploreKey{chr('\x03'), "Ctrl-C", "Esc", End},
};

constexpr std::array<std::string_view, 3> kHelp = {
    "Arrows: Re a, Im a  PgUp/PgDn: Re b  [ ]: Im b  Shift: 1 step  + - wheel: zoom",
    "I/Shift+I: iterations  C/Shift+C: colour step  F: filled  O: orbit from b or -a",
    "Backspace: back  Home: start  S: save view  F12: save screen  H: help  Esc: end",
};

}  // namespace

std::span<const ExploreKey> explore_keys() {
    return kKeys;
}

std::optional<ExploreKey> explore_key(ExploreKeyCode key) {
    const auto it =
        std::find_if(kKeys.begin(), kKeys.end(), [&](const ExploreKey& k) { return k.key == key; });
    if (it == kKeys.end()) {
        return std::nullopt;
    }
    return *it;
}

std::span<const std::string_view> explore_help() {
    return kHelp;
}
