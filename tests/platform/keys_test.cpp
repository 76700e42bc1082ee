// The PC keyboard's codes that every back end gives: the keys that type
// nothing by what they are, and typed text by its characters.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies just the first n codes: the rest of the array does not belong to the result and must not
// affect the comparison.
std::vector<std::uint8_t> codes_of(const KeyResult& k) {
    return std::vector<std::uint8_t>(k.code, k.code + k.n);
}

// The scan codes are the PC keyboard's (F1 ... F10 are 59 ... 68, F11 is
// 133; the cursor block as on the numeric keypad).
TEST(PcKey, GivesThePcCodesOrTheBackEndsAction) {
    // One key press with its modifiers and the result expected. codes is what the program would
    // read, act is what the back end does itself, and repeat marks a press produced by holding the
    // key down.
    struct PcCase {
        const char* what;
        PcKey key;
        bool ctrl, alt, repeat;
        KeyAct act;
        std::vector<std::uint8_t> codes;
        // Set for a repeat that is swallowed, which tells it apart from a key that simply has no
        // codes, such as Pause alone.
        bool held;
    };
    // Repeats are treated by kind: a held Enter goes on giving 13, while held Alt+Enter and held
    // F12 give no codes and no action, so that one press switches or saves once. Ctrl+Pause breaks
    // on repeats too. Alt matters for Enter but leaves F1 as it is.
    const PcCase cases[] = {
        {"Esc", PcKey::Escape, false, false, false, KeyAct::Codes, {27}, false},
        {"Enter", PcKey::Enter, false, false, false, KeyAct::Codes, {13}, false},
        {"Ctrl+Enter", PcKey::Enter, true, false, false, KeyAct::Codes, {13}, false},
        {"held Enter repeats", PcKey::Enter, false, false, true, KeyAct::Codes, {13}, false},
        {"Backspace", PcKey::Backspace, false, false, false, KeyAct::Codes, {8}, false},
        {"Tab", PcKey::Tab, false, false, false, KeyAct::Codes, {9}, false},
        {"F1", PcKey::F1, false, false, false, KeyAct::Codes, {0, 59}, false},
        {"F10", PcKey::F10, false, false, false, KeyAct::Codes, {0, 68}, false},
        {"F11", PcKey::F11, false, false, false, KeyAct::Codes, {0, 133}, false},
        {"Alt+F1 is F1", PcKey::F1, false, true, false, KeyAct::Codes, {0, 59}, false},
        {"Home", PcKey::Home, false, false, false, KeyAct::Codes, {0, 71}, false},
        {"Up", PcKey::Up, false, false, false, KeyAct::Codes, {0, 72}, false},
        {"Page Up", PcKey::PageUp, false, false, false, KeyAct::Codes, {0, 73}, false},
        {"Left", PcKey::Left, false, false, false, KeyAct::Codes, {0, 75}, false},
        {"Right", PcKey::Right, false, false, false, KeyAct::Codes, {0, 77}, false},
        {"End", PcKey::End, false, false, false, KeyAct::Codes, {0, 79}, false},
        {"Down", PcKey::Down, false, false, false, KeyAct::Codes, {0, 80}, false},
        {"Page Down", PcKey::PageDown, false, false, false, KeyAct::Codes, {0, 81}, false},
        {"Insert", PcKey::Insert, false, false, false, KeyAct::Codes, {0, 82}, false},
        {"Delete", PcKey::Delete, false, false, false, KeyAct::Codes, {0, 83}, false},
        {"Alt+Enter", PcKey::Enter, false, true, false, KeyAct::FullScreen, {}, false},
        {"held Alt+Enter", PcKey::Enter, false, true, true, KeyAct::Codes, {}, true},
        {"F12", PcKey::F12, false, false, false, KeyAct::SaveScreen, {}, false},
        {"held F12", PcKey::F12, false, false, true, KeyAct::Codes, {}, true},
        {"Print Screen", PcKey::PrintScreen, false, false, false, KeyAct::SaveScreen, {}, false},
        {"Ctrl+Pause", PcKey::Pause, true, false, false, KeyAct::Break, {}, false},
        {"held Ctrl+Pause still breaks", PcKey::Pause, true, false, true, KeyAct::Break, {}, false},
        {"Break key", PcKey::Cancel, false, false, false, KeyAct::Break, {}, false},
        {"Pause alone", PcKey::Pause, false, false, false, KeyAct::Codes, {}, false},
        {"no key", PcKey::None, false, false, false, KeyAct::Codes, {}, false},
    };
    for (const PcCase& c : cases) {
        const KeyResult k = pc_key(c.key, c.ctrl, c.alt, c.repeat);
        EXPECT_EQ(k.act, c.act) << c.what;
        // Also checked for the actions, where the list is empty: a key the back end handles itself
        // must not reach the program as well.
        EXPECT_EQ(codes_of(k), c.codes) << c.what;
        EXPECT_EQ(k.held, c.held) << c.what;
    }
}

// Characters 32 to 126 and 0xA0 to 0xFF become one code each. Anything else, malformed bytes
// included, is left out without disturbing its neighbours.
TEST(TextCodes, AsciiAndLatin1AsCodesEverythingElseDropped) {
    struct TextCase {
        const char* what;
        std::string utf8;
        std::vector<std::uint8_t> codes;
    };
    // The bytes C3 A9 decode to 3 * 64 + 0x29 = 0xE9. C0 AF would decode to 0x2F, a slash, but in
    // a longer form than UTF-8 allows, so it is dropped. After a lone C3 the letter is still read
    // as itself. Some literals are split because a hex escape takes in all hex digits that follow,
    // and a or b directly after it would become part of the number.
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
        // Compares the whole list, so both a character wrongly kept and one wrongly lost show up,
        // as does a change of order.
        EXPECT_EQ(text_codes(c.utf8), c.codes) << c.what;
    }
}

}  // namespace
