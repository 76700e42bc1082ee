// Key mapping of the SDL back end: key-down events and text input as the PC
// keyboard's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_parts.h"

namespace {

// One row of the key-down table: the arguments of translate_key, the result expected from them,
// and a label printed when the row fails.
struct KeyCase {
    const char* what;
    SDL_Scancode key;
    SDL_Keycode sym;
    std::uint16_t mod;
    // True for the key-downs that the keyboard repeats while a key is held. Enter, Up and Alt+A
    // give their codes again, but the one-time actions must not run again.
    bool repeat;
    // Codes is also the expected act for a key that does nothing, with an empty list; the other
    // acts carry no codes in these rows.
    KeyAct act;
    // One byte for a plain key, or 0 followed by a second byte for an extended key. Empty means
    // that the key-down yields nothing, either because the character comes as a text event or
    // because the key has no code.
    std::vector<std::uint8_t> codes;
};

// Takes just the first n entries of the code array, so a result with n at 0 becomes an empty list
// and can be compared with a row's codes directly.
std::vector<std::uint8_t> codes_of(const KeyResult& k) {
    return std::vector<std::uint8_t>(k.code, k.code + k.n);
}

// Checks key-downs on their own, without text events. A plain letter therefore has to give no code
// here: if it did, typing it would produce two keys, one from the key-down and one from the text.
TEST(TranslateKey, MapsKeysToPcCodes) {
    using Act = KeyAct;
    // Ctrl+letter goes by the symbol, a to z giving 1 to 26, so Ctrl with SDLK_q gives 17 wherever
    // that key sits. Alt+letter goes by position: SDL_SCANCODE_A gives 0 and 30 even if the layout
    // has Q there. With both held, Alt wins. F1 to F10 run from 59 to 68, but F11 jumps to 133.
    // Without NumLock the keypad gives the codes of the navigation keys, such as 72 for both
    // keypad 8 and Up; with it, digits and the point are left to the text event.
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
        {"Ctrl+Alt+C is no control code but Alt+C",
         SDL_SCANCODE_C,
         SDLK_c,
         KMOD_LCTRL | KMOD_LALT,
         false,
         Act::Codes,
         {0, 46}},
        {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, false, Act::Codes, {0, 30}},
        {"Alt+D", SDL_SCANCODE_D, SDLK_d, KMOD_LALT, false, Act::Codes, {0, 32}},
        {"Alt+T", SDL_SCANCODE_T, SDLK_t, KMOD_LALT, false, Act::Codes, {0, 20}},
        {"Alt+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, false, Act::Codes, {0, 16}},
        {"Alt+M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, false, Act::Codes, {0, 50}},
        {"right Alt+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RALT, false, Act::Codes, {0, 44}},
        {"Alt+Shift+A",
         SDL_SCANCODE_A,
         SDLK_a,
         KMOD_LALT | KMOD_LSHIFT,
         false,
         Act::Codes,
         {0, 30}},
        {"AltGr+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_MODE, false, Act::Codes, {0, 16}},
        {"Alt+A by position where the layout has Q",
         SDL_SCANCODE_A,
         SDLK_q,
         KMOD_LALT,
         false,
         Act::Codes,
         {0, 30}},
        {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, false, Act::Codes, {0, 120}},
        {"Alt+9", SDL_SCANCODE_9, SDLK_9, KMOD_LALT, false, Act::Codes, {0, 128}},
        {"Alt+0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, false, Act::Codes, {0, 129}},
        {"held Alt+A repeats", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, true, Act::Codes, {0, 30}},
        {"Alt+Space comes as text",
         SDL_SCANCODE_SPACE,
         SDLK_SPACE,
         KMOD_LALT,
         false,
         Act::Codes,
         {}},
        {"Alt+F1 stays F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, false, Act::Codes, {0, 59}},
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
        {"F12 saves the screen", SDL_SCANCODE_F12, SDLK_F12, 0, false, Act::PrintScreen, {}},
        {"Shift+F12 saves the screen",
         SDL_SCANCODE_F12,
         SDLK_F12,
         KMOD_LSHIFT,
         false,
         Act::PrintScreen,
         {}},
        {"held F12 saves once", SDL_SCANCODE_F12, SDLK_F12, 0, true, Act::Codes, {}},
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
        // The rows depend on nothing but their own arguments, so they can be added or reordered
        // freely.
        const KeyResult k = translate_key(c.key, c.sym, c.mod, c.repeat);
        EXPECT_EQ(k.act, c.act) << c.what;
        // Codes are compared as well as the act, since an ignored key and a key with a code share
        // the act Codes.
        EXPECT_EQ(codes_of(k), c.codes) << c.what;
    }
}

// The events of Alt+letter keys as the SDL back end feeds them to the hold:
// every key-down ends the hold (and starts one for Alt+letter), a key-up
// ends it for its key, a text goes through it, and the end of the events at
// hand settles it.
struct KeyEvent {
    // Selects the fields that count: Down uses key, sym and mod, Up uses key, Text uses text, and
    // Settle uses none. The defaults below let a case leave out the rest.
    enum Kind { Down, Up, Text, Settle } kind;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    std::uint16_t mod = 0;
    const char* text = "";
};

// Plays a sequence through translate_key and the hold and returns the codes in the order in which
// the program would read them.
std::vector<std::uint8_t> feed_events(const std::vector<KeyEvent>& events) {
    // Starts empty for each sequence, so no held key carries over from one case to the next.
    AltKeyHold hold;
    std::vector<std::uint8_t> out;
    const auto add = [&out](const std::vector<std::uint8_t>& codes) {
        out.insert(out.end(), codes.begin(), codes.end());
    };
    for (const KeyEvent& e : events) {
        switch (e.kind) {
            case KeyEvent::Down: {
                // Has to come before the new key is translated, so that the codes still held are
                // put out ahead of the new ones. For Alt+A followed by F1 this gives 0, 30 and
                // then 0, 59; the other way round the keys would swap places.
                add(alt_key_end(hold));
                const KeyResult k = translate_key(e.key, e.sym, e.mod, false);
                // The codes of such a key are not put out yet, because a text event that follows
                // may show that the key typed another character instead. Other keys have nothing
                // to wait for, and their codes go out at once.
                if (k.alt_letter) {
                    alt_key_down(hold, k, e.key, e.sym, e.mod);
                } else {
                    add(codes_of(k));
                }
                break;
            }
            case KeyEvent::Up:
                // The released key is passed on because only the held key's own release ends the
                // hold. Releasing Alt first, while A is still down, must leave the hold in place
                // so that a late "a" is still recognised as belonging to it.
                add(alt_key_up(hold, e.key));
                break;
            case KeyEvent::Text:
                // Depending on the hold, the text comes back as its own codes, takes the place of
                // the held codes, or is dropped.
                add(alt_key_text(hold, e.text));
                break;
            case KeyEvent::Settle:
                // Stands for the moment when no more events are at hand: the held codes go out
                // without waiting longer for a text. The key is still remembered, so that its text
                // is dropped if it comes later.
                add(alt_key_settle(hold));
                break;
        }
    }
    // Puts out whatever the sequence left held, so a case need not end with a settle of its own.
    // Settling twice must not repeat the codes: "Alt+D without text" settles here a second time
    // and still expects just 0, 32.
    add(alt_key_settle(hold));
    return out;
}

// Alt+letter and AltGr+letter can arrive with the same modifiers, and only the text tells them
// apart. Right Alt, KMOD_MODE and Ctrl+Alt may be AltGr: if Q then types "@", that replaces 0, 16,
// but if D types "d" or "D", it was plain Alt and 0, 32 stays. Under left Alt alone the text is
// not believed, so Alt+Shift+1 gives 0, 120 and no "!".
TEST(AltKeyHold, AltLetterIsExtendedUnlessAltGrTypesAnotherCharacter) {
    using e = KeyEvent;
    const auto down = [](SDL_Scancode key, SDL_Keycode sym, std::uint16_t mod) {
        return e{e::Down, key, sym, mod};
    };
    const auto text = [](const char* t) { return e{e::Text, SDL_SCANCODE_UNKNOWN, 0, 0, t}; };
    const auto up = [](SDL_Scancode key) { return e{e::Up, key}; };
    const e settle{e::Settle};
    struct HoldCase {
        const char* what;
        std::vector<KeyEvent> events;
        std::vector<std::uint8_t> codes;
    };
    // In "Alt+A, Alt+B" the second key-down releases 0, 30; the late "a" then meets the hold of B
    // and adds nothing, and B ends as 0, 48. The euro sign shows that a character without a code
    // still cancels the held key, leaving nothing at all. After the key-up of A the hold is over,
    // so a following "b" is ordinary typing and comes out.
    const HoldCase cases[] = {
        {"Alt+A with its text", {down(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), text("a")}, {0, 30}},
        {"Alt+D without text", {down(SDL_SCANCODE_D, SDLK_d, KMOD_LALT), settle}, {0, 32}},
        {"Alt+Shift+T",
         {down(SDL_SCANCODE_T, SDLK_t, KMOD_LALT | KMOD_LSHIFT), text("T")},
         {0, 20}},
        {"Alt+Shift+1 types no !",
         {down(SDL_SCANCODE_1, SDLK_1, KMOD_LALT | KMOD_LSHIFT), text("!")},
         {0, 120}},
        {"right Alt+D that types d", {down(SDL_SCANCODE_D, SDLK_d, KMOD_RALT), text("d")}, {0, 32}},
        {"right Alt+Shift+D that types D",
         {down(SDL_SCANCODE_D, SDLK_d, KMOD_RALT | KMOD_LSHIFT), text("D")},
         {0, 32}},
        {"AltGr+Q that types @", {down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), text("@")}, {'@'}},
        {"AltGr+E that types e acute",
         {down(SDL_SCANCODE_E, SDLK_e, KMOD_MODE), text("\xC3\xA9")},
         {0xE9}},
        {"AltGr+E that types the euro sign: a character, but none of ours",
         {down(SDL_SCANCODE_E, SDLK_e, KMOD_MODE), text("\xE2\x82\xAC")},
         {}},
        {"AltGr+Q as Ctrl+Alt that types @",
         {down(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LALT), text("@")},
         {'@'}},
        {"text after the events were settled is dropped",
         {down(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), settle, text("a")},
         {0, 30}},
        {"the key-up ends it: a later text is typed",
         {down(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), up(SDL_SCANCODE_A), text("b")},
         {0, 30, 'b'}},
        {"the key-up of Alt does not end it",
         {down(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), up(SDL_SCANCODE_LALT), text("a")},
         {0, 30}},
        {"Alt+A, Alt+B",
         {down(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), down(SDL_SCANCODE_B, SDLK_b, KMOD_LALT),
          text("a"), text("b")},
         {0, 30, 0, 48}},
        {"Alt+A, then b typed",
         {down(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), text("a"), down(SDL_SCANCODE_B, SDLK_b, 0),
          text("b")},
         {0, 30, 'b'}},
        {"Alt+A, then F1",
         {down(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), down(SDL_SCANCODE_F1, SDLK_F1, 0)},
         {0, 30, 0, 59}},
        {"a letter without Alt", {down(SDL_SCANCODE_A, SDLK_a, 0), text("a")}, {'a'}},
    };
    for (const HoldCase& c : cases) {
        // The whole sequence is compared at once, so an extra code, a lost one or a wrong order
        // fails the case.
        EXPECT_EQ(feed_events(c.events), c.codes) << c.what;
    }
}

// The codes that pass are 32 to 126 and 0xA0 to 0xFF. The bytes C3 A9 carry the bits 3 and 0x29,
// giving 3 * 64 + 41 = 233, which is 0xE9. C2 85 decodes to 0x85, between the two ranges, and is
// dropped.
TEST(TextCodes, AsciiAndLatin1AsCodesEverythingElseDropped) {
    struct TextCase {
        const char* what;
        std::string utf8;
        std::vector<std::uint8_t> codes;
    };
    // Some literals are split because a hex escape runs on over following hex digits, and "a" and
    // "b" are such digits. Malformed input must cost no valid neighbour: C3 followed by "a" drops
    // the first byte but still gives 97. C0 AF would decode to a slash if the overlong form were
    // accepted, so it has to give nothing.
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
