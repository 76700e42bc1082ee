// The PC keyboard as every back end gives it to the program: the codes of
// the keys that type nothing (an extended key is 0, then its PC scan code),
// the keys that belong to the back end (full screen, saving the screen,
// Ctrl+Break), and typed text as the codes of its characters. A back end
// only says which key it has; the codes are the same in the window and on
// the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// What a key asks for.
enum class KeyAct {
    Codes,       // push code[0 ... n - 1] (n may be 0: the key gives nothing)
    FullScreen,  // Alt+Enter: full screen on or off
    SaveScreen,  // F12 and Print Screen: save the screen as a PNG file
    Break,       // Ctrl+Break: end the program with exit code 255
};

struct KeyResult {
    KeyAct act = KeyAct::Codes;
    int n = 0;
    std::uint8_t code[2] = {0, 0};
    // A held key of the back end's own: its action does not repeat, and
    // the key gives nothing else either.
    bool held = false;
};

// The keys that type nothing, by what they are on the PC keyboard.
enum class PcKey {
    None,
    Escape,
    Enter,
    Backspace,
    Tab,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PrintScreen,
    Cancel,  // the Break key
    Pause,   // Ctrl+Pause is Ctrl+Break
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
};

// A key that types nothing, with the modifiers held and whether it is the
// desktop's key repeat: its codes or the back end's action. Alt+Enter,
// F12, Print Screen and Ctrl+Break are actions, which a held key does not
// repeat; Pause without Ctrl gives nothing. Shift with a cursor key (the
// arrows, Page Up and Page Down) gives its scan code plus 128, which no PC
// key has: explore mode takes it for a move by one sample step, and the
// picture cycle rings the bell for it as for any extended key.
KeyResult pc_key(PcKey key, bool ctrl, bool alt, bool repeat, bool shift = false);
// One code, or an extended key (0 and scan).
KeyResult key_code(std::uint8_t c);
KeyResult key_extended(std::uint8_t scan);

// The code point of the UTF-8 sequence at s[i], and i moved past it: true
// for a whole sequence. A byte that starts none is passed over alone, a
// sequence cut off by its end or by another byte up to where it stops.
bool utf8_next(std::string_view s, std::size_t& i, std::uint32_t& cp);
// The key code of a character: U+0020 ... U+007E as themselves, U+00A0 ...
// U+00FF as that byte; false for any other.
bool char_code(std::uint32_t cp, std::uint8_t& code);
// The characters of typed text (UTF-8) as key codes, what has none dropped.
std::vector<std::uint8_t> text_codes(std::string_view utf8);
