// Key mapping of the SDL back end: key-down events and text input as the PC
// keyboard's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/i_sdl.h"

namespace {

struct KEYCASE {
    const char* what;
    SDL_Keycode sym;
    std::uint16_t mod;
    bool repeat;
    I_KEYACT act;
    std::vector<std::uint8_t> codes;
};

std::vector<std::uint8_t> CODESOF(const I_KEYTYP& k) {
    return std::vector<std::uint8_t>(k.CODE, k.CODE + k.N);
}

TEST(I_KEYDOWN, MapsKeysToPcCodes) {
    using A = I_KEYACT;
    const KEYCASE cases[] = {
        {"Enter", SDLK_RETURN, 0, false, A::CODES, {13}},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, false, A::CODES, {13}},
        {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, false, A::CODES, {13}},
        {"held Enter repeats", SDLK_RETURN, 0, true, A::CODES, {13}},
        {"Esc", SDLK_ESCAPE, 0, false, A::CODES, {27}},
        {"Backspace", SDLK_BACKSPACE, 0, false, A::CODES, {8}},
        {"Tab", SDLK_TAB, 0, false, A::CODES, {9}},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, false, A::CODES, {1}},
        {"Ctrl+C", SDLK_c, KMOD_RCTRL, false, A::CODES, {3}},
        {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, false, A::CODES, {26}},
        {"Ctrl+Alt+C is no control code", SDLK_c, KMOD_LCTRL | KMOD_LALT, false, A::CODES, {}},
        {"letter comes as text", SDLK_a, 0, false, A::CODES, {}},
        {"shifted letter comes as text", SDLK_a, KMOD_LSHIFT, false, A::CODES, {}},
        {"Space comes as text", SDLK_SPACE, 0, false, A::CODES, {}},
        {"digit comes as text", SDLK_1, 0, false, A::CODES, {}},
        {"F1", SDLK_F1, 0, false, A::CODES, {0, 59}},
        {"Shift+F1", SDLK_F1, KMOD_LSHIFT, false, A::CODES, {0, 59}},
        {"F10", SDLK_F10, 0, false, A::CODES, {0, 68}},
        {"F11", SDLK_F11, 0, false, A::CODES, {0, 133}},
        {"F12", SDLK_F12, 0, false, A::CODES, {0, 134}},
        {"Home", SDLK_HOME, 0, false, A::CODES, {0, 71}},
        {"Up", SDLK_UP, 0, false, A::CODES, {0, 72}},
        {"held Up repeats", SDLK_UP, 0, true, A::CODES, {0, 72}},
        {"PgUp", SDLK_PAGEUP, 0, false, A::CODES, {0, 73}},
        {"Left", SDLK_LEFT, 0, false, A::CODES, {0, 75}},
        {"Right", SDLK_RIGHT, 0, false, A::CODES, {0, 77}},
        {"End", SDLK_END, 0, false, A::CODES, {0, 79}},
        {"Down", SDLK_DOWN, 0, false, A::CODES, {0, 80}},
        {"PgDn", SDLK_PAGEDOWN, 0, false, A::CODES, {0, 81}},
        {"Ins", SDLK_INSERT, 0, false, A::CODES, {0, 82}},
        {"Del", SDLK_DELETE, 0, false, A::CODES, {0, 83}},
        {"keypad 7 without NumLock", SDLK_KP_7, 0, false, A::CODES, {0, 71}},
        {"keypad 8 without NumLock", SDLK_KP_8, 0, false, A::CODES, {0, 72}},
        {"keypad 9 without NumLock", SDLK_KP_9, 0, false, A::CODES, {0, 73}},
        {"keypad 4 without NumLock", SDLK_KP_4, 0, false, A::CODES, {0, 75}},
        {"keypad 6 without NumLock", SDLK_KP_6, 0, false, A::CODES, {0, 77}},
        {"keypad 1 without NumLock", SDLK_KP_1, 0, false, A::CODES, {0, 79}},
        {"keypad 2 without NumLock", SDLK_KP_2, 0, false, A::CODES, {0, 80}},
        {"keypad 3 without NumLock", SDLK_KP_3, 0, false, A::CODES, {0, 81}},
        {"keypad 0 without NumLock", SDLK_KP_0, 0, false, A::CODES, {0, 82}},
        {"keypad . without NumLock", SDLK_KP_PERIOD, 0, false, A::CODES, {0, 83}},
        {"keypad 8 with NumLock comes as text", SDLK_KP_8, KMOD_NUM, false, A::CODES, {}},
        {"keypad . with NumLock comes as text", SDLK_KP_PERIOD, KMOD_NUM, false, A::CODES, {}},
        {"keypad 5 without NumLock", SDLK_KP_5, 0, false, A::CODES, {}},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, false, A::CODES, {}},
        {"Ctrl alone", SDLK_RCTRL, KMOD_RCTRL, false, A::CODES, {}},
        {"Alt alone", SDLK_LALT, KMOD_LALT, false, A::CODES, {}},
        {"CapsLock", SDLK_CAPSLOCK, 0, false, A::CODES, {}},
        {"Pause alone", SDLK_PAUSE, 0, false, A::CODES, {}},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, false, A::FULLSCREEN, {}},
        {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, false, A::FULLSCREEN, {}},
        {"held Alt+Enter toggles once", SDLK_RETURN, KMOD_LALT, true, A::CODES, {}},
        {"Print Screen", SDLK_PRINTSCREEN, 0, false, A::PRINTSCREEN, {}},
        {"held Print Screen saves once", SDLK_PRINTSCREEN, 0, true, A::CODES, {}},
        {"Ctrl+Pause", SDLK_PAUSE, KMOD_LCTRL, false, A::BREAK, {}},
        {"Cancel (Ctrl+Break)", SDLK_CANCEL, KMOD_RCTRL, false, A::BREAK, {}},
    };
    for (const KEYCASE& c : cases) {
        const I_KEYTYP k = I_KEYDOWN(c.sym, c.mod, c.repeat);
        EXPECT_EQ(k.ACT, c.act) << c.what;
        EXPECT_EQ(CODESOF(k), c.codes) << c.what;
    }
}

TEST(I_TEXTCODES, AsciiAndLatin1AsCodesEverythingElseDropped) {
    struct TEXTCASE {
        const char* what;
        std::string utf8;
        std::vector<std::uint8_t> codes;
    };
    const TEXTCASE cases[] = {
        {"lower-case letter", "a", {97}},
        {"upper-case letter", "A", {65}},
        {"space", " ", {32}},
        {"tilde", "~", {126}},
        {"several characters in order", "dT ", {100, 84, 32}},
        {"no-break space", "\xC2\xA0", {0xA0}},
        {"e acute", "\xC3\xA9", {0xE9}},
        {"y diaeresis", "\xC3\xBF", {0xFF}},
        {"sharp s among letters",
         "a\xC3\x9F"
         "b",
         {97, 0xDF, 98}},
        {"C1 control", "\xC2\x85", {}},
        {"delete", "\x7F", {}},
        {"control character", "\x07", {}},
        {"euro sign", "\xE2\x82\xAC", {}},
        {"euro sign between letters",
         "a\xE2\x82\xAC"
         "b",
         {97, 98}},
        {"emoji", "\xF0\x9F\x98\x80", {}},
        {"overlong slash", "\xC0\xAF", {}},
        {"stray continuation byte", "\xA9", {}},
        {"sequence cut off at the end", "\xC3", {}},
        {"sequence cut off by a letter",
         "\xC3"
         "a",
         {97}},
        {"empty", "", {}},
    };
    for (const TEXTCASE& c : cases) {
        EXPECT_EQ(I_TEXTCODES(c.utf8), c.codes) << c.what;
    }
}

}  // namespace
