// Key mapping of the SDL back end: key-down events and text input as the PC
// keyboard's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/i_sdl.h"

namespace {

struct KeyCase {
    const char* what;
    SDL_Scancode key;
    SDL_Keycode sym;
    std::uint16_t mod;
    bool repeat;
    KeyAct act;
    std::vector<std::uint8_t> codes;
};

std::vector<std::uint8_t> codes_of(const KeyResult& k) {
    return std::vector<std::uint8_t>(k.code, k.code + k.n);
}

TEST(TranslateKey, MapsKeysToPcCodes) {
    using Act = KeyAct;
    const KeyCase cases[] = {
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, false, Act::Codes, {13}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, false, Act::Codes, {13}},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, false, Act::Codes, {13}},
        {"held Enter repeats", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, true, Act::Codes, {13}},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, false, Act::Codes, {27}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, false, Act::Codes, {8}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, false, Act::Codes, {9}},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, false, Act::Codes, {1}},
        {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, false, Act::Codes, {3}},
        {"Ctrl+Shift+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, false, Act::Codes, {26}},
        {"Ctrl+Alt+C is no control code",
         SDL_SCANCODE_C,
         SDLK_c,
         KMOD_LCTRL | KMOD_LALT,
         false,
         Act::Codes,
         {}},
        {"letter comes as text", SDL_SCANCODE_A, SDLK_a, 0, false, Act::Codes, {}},
        {"shifted letter comes as text",
         SDL_SCANCODE_A,
         SDLK_a,
         KMOD_LSHIFT,
         false,
         Act::Codes,
         {}},
        {"Space comes as text", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, false, Act::Codes, {}},
        {"digit comes as text", SDL_SCANCODE_1, SDLK_1, 0, false, Act::Codes, {}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, false, Act::Codes, {0, 59}},
        {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, false, Act::Codes, {0, 59}},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, false, Act::Codes, {0, 68}},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, false, Act::Codes, {0, 133}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, false, Act::Codes, {0, 134}},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, false, Act::Codes, {0, 71}},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, false, Act::Codes, {0, 72}},
        {"held Up repeats", SDL_SCANCODE_UP, SDLK_UP, 0, true, Act::Codes, {0, 72}},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, false, Act::Codes, {0, 73}},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, false, Act::Codes, {0, 75}},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, false, Act::Codes, {0, 77}},
        {"End", SDL_SCANCODE_END, SDLK_END, 0, false, Act::Codes, {0, 79}},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, false, Act::Codes, {0, 80}},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, false, Act::Codes, {0, 81}},
        {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, false, Act::Codes, {0, 82}},
        {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, false, Act::Codes, {0, 83}},
        {"keypad 7 without NumLock", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, false, Act::Codes, {0, 71}},
        {"keypad 8 without NumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, false, Act::Codes, {0, 72}},
        {"keypad 9 without NumLock", SDL_SCANCODE_KP_9, SDLK_KP_9, 0, false, Act::Codes, {0, 73}},
        {"keypad 4 without NumLock", SDL_SCANCODE_KP_4, SDLK_KP_4, 0, false, Act::Codes, {0, 75}},
        {"keypad 6 without NumLock", SDL_SCANCODE_KP_6, SDLK_KP_6, 0, false, Act::Codes, {0, 77}},
        {"keypad 1 without NumLock", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, false, Act::Codes, {0, 79}},
        {"keypad 2 without NumLock", SDL_SCANCODE_KP_2, SDLK_KP_2, 0, false, Act::Codes, {0, 80}},
        {"keypad 3 without NumLock", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, false, Act::Codes, {0, 81}},
        {"keypad 0 without NumLock", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, false, Act::Codes, {0, 82}},
        {"keypad . without NumLock",
         SDL_SCANCODE_KP_PERIOD,
         SDLK_KP_PERIOD,
         0,
         false,
         Act::Codes,
         {0, 83}},
        {"keypad 8 with NumLock comes as text",
         SDL_SCANCODE_KP_8,
         SDLK_KP_8,
         KMOD_NUM,
         false,
         Act::Codes,
         {}},
        {"keypad . with NumLock comes as text",
         SDL_SCANCODE_KP_PERIOD,
         SDLK_KP_PERIOD,
         KMOD_NUM,
         false,
         Act::Codes,
         {}},
        {"keypad 5 without NumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, false, Act::Codes, {}},
        {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, Act::Codes, {}},
        {"Ctrl alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, false, Act::Codes, {}},
        {"Alt alone", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, false, Act::Codes, {}},
        {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, false, Act::Codes, {}},
        {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, false, Act::Codes, {}},
        {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, false, Act::FullScreen, {}},
        {"Alt+keypad Enter",
         SDL_SCANCODE_KP_ENTER,
         SDLK_KP_ENTER,
         KMOD_RALT,
         false,
         Act::FullScreen,
         {}},
        {"held Alt+Enter toggles once",
         SDL_SCANCODE_RETURN,
         SDLK_RETURN,
         KMOD_LALT,
         true,
         Act::Codes,
         {}},
        {"Print Screen",
         SDL_SCANCODE_PRINTSCREEN,
         SDLK_PRINTSCREEN,
         0,
         false,
         Act::PrintScreen,
         {}},
        {"held Print Screen saves once",
         SDL_SCANCODE_PRINTSCREEN,
         SDLK_PRINTSCREEN,
         0,
         true,
         Act::Codes,
         {}},
        {"Ctrl+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, false, Act::Break, {}},
        {"Print Screen without a key symbol",
         SDL_SCANCODE_PRINTSCREEN,
         SDLK_UNKNOWN,
         0,
         false,
         Act::PrintScreen,
         {}},
        {"Ctrl+A where the layout has A elsewhere",
         SDL_SCANCODE_Q,
         SDLK_a,
         KMOD_LCTRL,
         false,
         Act::Codes,
         {1}},
        {"Ctrl+Q where the layout has Q elsewhere",
         SDL_SCANCODE_A,
         SDLK_q,
         KMOD_LCTRL,
         false,
         Act::Codes,
         {17}},
        {"Cancel (Ctrl+Break)",
         SDL_SCANCODE_CANCEL,
         SDLK_CANCEL,
         KMOD_RCTRL,
         false,
         Act::Break,
         {}},
    };
    for (const KeyCase& c : cases) {
        const KeyResult k = translate_key(c.key, c.sym, c.mod, c.repeat);
        EXPECT_EQ(k.act, c.act) << c.what;
        EXPECT_EQ(codes_of(k), c.codes) << c.what;
    }
}

TEST(TextCodes, AsciiAndLatin1AsCodesEverythingElseDropped) {
    struct TextCase {
        const char* what;
        std::string utf8;
        std::vector<std::uint8_t> codes;
    };
    const TextCase cases[] = {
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
    for (const TextCase& c : cases) {
        EXPECT_EQ(text_codes(c.utf8), c.codes) << c.what;
    }
}

}  // namespace
