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

constexpr std::string_view kShiftRow = "Shift with any of these";

constexpr std::array kRows = {
    ExploreRow{"← →", "Left, Right", "Left Right: Re a"},
    ExploreRow{"↓ ↑", "Down, Up", "Down Up: Im a"},
    ExploreRow{"Page Down, Page Up", "Page Down, Page Up", "PgDn PgUp: Re b"},
    ExploreRow{"[ ]", "[, ]", "[ ]: Im b"},
    ExploreRow{kShiftRow, "Shift", "Shift: 1 step"},
    ExploreRow{"P, Shift+P", "P, Shift+P", "P Shift+P: play"},
    ExploreRow{"X Y Z, Shift+X Y Z", "X, Y, Z, Shift+X, Shift+Y, Shift+Z", "X Y Z Shift: turn"},
    ExploreRow{"1 2 3 4", "1, 2, 3, 4", "1-4: fix Re a Im a Re b Im b"},
    ExploreRow{"+ −", "+, -", "+ -: zoom"},
    ExploreRow{"mouse wheel", "mouse wheel", "wheel: zoom there"},
    ExploreRow{"click", "click", "click: centre"},
    ExploreRow{"drag", "drag", "drag: move"},
    ExploreRow{"I, Shift+I", "I, Shift+I", "I Shift+I: limit"},
    ExploreRow{"L, Shift+L", "L, Shift+L", "L Shift+L: lowest"},
    ExploreRow{"C, Shift+C", "C, Shift+C", "C Shift+C: colours"},
    ExploreRow{"F", "F", "F: filled"},
    ExploreRow{"O", "O", "O: orbit"},
    ExploreRow{"N, Shift+N", "N, Shift+N", "N Shift+N: picture"},
    ExploreRow{"J", "J", "J: Julia"},
    ExploreRow{"Backspace", "Backspace", "Bksp: back"},
    ExploreRow{"Home", "Home", "Home: start"},
    ExploreRow{"S", "S", "S: save view"},
    ExploreRow{"F12", "F12", "F12: PNG"},
    ExploreRow{"H", "H", "H: help"},
    ExploreRow{"Esc", "Esc", "Esc: end"},
};

using enum ExploreAct;
using enum Param;

constexpr std::array kKeys = {
    ExploreKey{ext(kLeft), "Left", "← →", Move, ReA, -1},
    ExploreKey{ext(kRight), "Right", "← →", Move, ReA, +1},
    ExploreKey{ext(kDown), "Down", "↓ ↑", Move, ImA, -1},
    ExploreKey{ext(kUp), "Up", "↓ ↑", Move, ImA, +1},
    ExploreKey{ext(kPageDown), "Page Down", "Page Down, Page Up", Move, ReB, -1},
    ExploreKey{ext(kPageUp), "Page Up", "Page Down, Page Up", Move, ReB, +1},
    ExploreKey{chr('['), "[", "[ ]", Move, ImB, -1},
    ExploreKey{chr(']'), "]", "[ ]", Move, ImB, +1},
    ExploreKey{ext(kLeft + kShifted), "Shift+Left", kShiftRow, Move, ReA, -1, true},
    ExploreKey{ext(kRight + kShifted), "Shift+Right", kShiftRow, Move, ReA, +1, true},
    ExploreKey{ext(kDown + kShifted), "Shift+Down", kShiftRow, Move, ImA, -1, true},
    ExploreKey{ext(kUp + kShifted), "Shift+Up", kShiftRow, Move, ImA, +1, true},
    ExploreKey{ext(kPageDown + kShifted), "Shift+Page Down", kShiftRow, Move, ReB, -1, true},
    ExploreKey{ext(kPageUp + kShifted), "Shift+Page Up", kShiftRow, Move, ReB, +1, true},
    // Shift+[ and Shift+] type braces on most layouts.
    ExploreKey{chr('{'), "Shift+[", kShiftRow, Move, ImB, -1, true},
    ExploreKey{chr('}'), "Shift+]", kShiftRow, Move, ImB, +1, true},
    ExploreKey{chr('p'), "P", "P, Shift+P", Play, ReA, +1},
    ExploreKey{chr('P'), "Shift+P", "P, Shift+P", Play, ReA, -1},
    ExploreKey{chr('x'), "X", "X Y Z, Shift+X Y Z", Turn, ReA, +1, false, CubeAxis::X},
    ExploreKey{chr('X'), "Shift+X", "X Y Z, Shift+X Y Z", Turn, ReA, -1, false, CubeAxis::X},
    ExploreKey{chr('y'), "Y", "X Y Z, Shift+X Y Z", Turn, ReA, +1, false, CubeAxis::Y},
    ExploreKey{chr('Y'), "Shift+Y", "X Y Z, Shift+X Y Z", Turn, ReA, -1, false, CubeAxis::Y},
    ExploreKey{chr('z'), "Z", "X Y Z, Shift+X Y Z", Turn, ReA, +1, false, CubeAxis::Z},
    ExploreKey{chr('Z'), "Shift+Z", "X Y Z, Shift+X Y Z", Turn, ReA, -1, false, CubeAxis::Z},
    ExploreKey{chr('1'), "1", "1 2 3 4", Fix, ReA},
    ExploreKey{chr('2'), "2", "1 2 3 4", Fix, ImA},
    ExploreKey{chr('3'), "3", "1 2 3 4", Fix, ReB},
    ExploreKey{chr('4'), "4", "1 2 3 4", Fix, ImB},
    ExploreKey{chr('+'), "+", "+ −", Zoom, ReA, +1},
    // = is + without Shift on many layouts.
    ExploreKey{chr('='), "=", "+ −", Zoom, ReA, +1},
    ExploreKey{chr('-'), "-", "+ −", Zoom, ReA, -1},
    ExploreKey{ext(kWheelUp), "wheel up", "mouse wheel", Wheel, ReA, +1},
    ExploreKey{ext(kWheelDown), "wheel down", "mouse wheel", Wheel, ReA, -1},
    ExploreKey{chr('i'), "I", "I, Shift+I", Iterations, ReA, +1},
    ExploreKey{chr('I'), "Shift+I", "I, Shift+I", Iterations, ReA, -1},
    ExploreKey{chr('l'), "L", "L, Shift+L", Lowest, ReA, +1},
    ExploreKey{chr('L'), "Shift+L", "L, Shift+L", Lowest, ReA, -1},
    ExploreKey{chr('f'), "F", "F", Filled},
    ExploreKey{chr('F'), "Shift+F", "F", Filled},
    ExploreKey{chr('c'), "C", "C, Shift+C", ColourStep, ReA, +1},
    ExploreKey{chr('C'), "Shift+C", "C, Shift+C", ColourStep, ReA, -1},
    ExploreKey{chr('o'), "O", "O", Orbit},
    ExploreKey{chr('O'), "Shift+O", "O", Orbit},
    ExploreKey{chr('n'), "N", "N, Shift+N", Picture, ReA, +1},
    ExploreKey{chr('N'), "Shift+N", "N, Shift+N", Picture, ReA, -1},
    ExploreKey{chr('j'), "J", "J", Julia},
    ExploreKey{chr('J'), "Shift+J", "J", Julia},
    ExploreKey{chr('\b'), "Backspace", "Backspace", Back},
    ExploreKey{ext(kHomeKey), "Home", "Home", Home},
    ExploreKey{chr('s'), "S", "S", Save},
    ExploreKey{chr('S'), "Shift+S", "S", Save},
    ExploreKey{chr('h'), "H", "H", Help},
    ExploreKey{chr('H'), "Shift+H", "H", Help},
    ExploreKey{chr('\x1b'), "Esc", "Esc", End},
    ExploreKey{chr('\x03'), "Ctrl-C", "Esc", End},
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

std::span<const ExploreRow> explore_rows() {
    return kRows;
}

std::vector<std::string> explore_help(std::size_t columns) {
    std::vector<std::string> lines(1);
    for (const ExploreRow& r : kRows) {
        std::string& line = lines.back();
        if (!line.empty() && line.size() + 2 + r.help.size() > columns) {
            lines.emplace_back(r.help);
        } else {
            line.append(line.empty() ? "" : "  ").append(r.help);
        }
    }
    return lines;
}
