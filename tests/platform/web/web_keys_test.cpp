// The web back end's key table: DOM keydown events as the PC keyboard's
// codes (the same as the desktop window's) or the back end's own actions.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KeyCase {
    const char* what;
    WebKeyEvent event;
    std::vector<int> codes;
    bool browser_too;
};

WebKeyEvent key(std::string_view k) {
    WebKeyEvent e;
    e.key = k;
    return e;
}

WebKeyEvent with(WebKeyEvent e, bool ctrl, bool alt, bool meta = false, bool repeat = false) {
    e.ctrl = ctrl;
    e.alt = alt;
    e.meta = meta;
    e.repeat = repeat;
    return e;
}

WebKeyEvent shifted(WebKeyEvent e) {
    e.shift = true;
    return e;
}

std::vector<int> codes_of(const WebKey& k) {
    return std::vector<int>(k.code, k.code + k.n);
}

TEST(WebKeyDown, KeysGiveThePcCodes) {
    const KeyCase cases[] = {
        {"Enter", key("Enter"), {13}, false},
        {"Esc", key("Escape"), {27}, false},
        {"Backspace", key("Backspace"), {8}, false},
        {"Tab", key("Tab"), {9}, false},
        {"Space", key(" "), {32}, false},
        {"a", key("a"), {97}, false},
        {"Shift+a", key("A"), {65}, false},
        {"Shift+ArrowLeft", shifted(key("ArrowLeft")), {0, 203}, false},
        {"Shift+PageDown", shifted(key("PageDown")), {0, 209}, false},
        {"Shift+Home", shifted(key("Home")), {0, 71}, false},
        {"digit", key("7"), {55}, false},
        {"a held", with(key("a"), false, false, false, true), {97}, false},
        {"Alt+a", with(key("a"), false, true), {97}, false},
        {"Latin-1 letter", key("\xC3\xA4"), {0xE4}, false},
        {"no-break space", key("\xC2\xA0"), {0xA0}, false},
        {"AltGr (Ctrl+Alt) character", with(key("@"), true, true), {64}, false},
        {"Ctrl+C", with(key("c"), true, false), {3}, false},
        {"Ctrl+Shift+C", with(key("C"), true, false), {3}, false},
        {"Ctrl+A", with(key("a"), true, false), {1}, true},
        {"Ctrl+Z", with(key("z"), true, false), {26}, true},
        {"F1", key("F1"), {0, 59}, false},
        {"F5 (the browser reloads)", key("F5"), {0, 63}, true},
        {"F10", key("F10"), {0, 68}, false},
        {"F11 (the browser's full screen)", key("F11"), {0, 133}, true},
        {"Home", key("Home"), {0, 71}, false},
        {"Up", key("ArrowUp"), {0, 72}, false},
        {"Page Up", key("PageUp"), {0, 73}, false},
        {"Left", key("ArrowLeft"), {0, 75}, false},
        {"Alt+Left (not the browser's Back)", with(key("ArrowLeft"), false, true), {0, 75}, false},
        {"Right", key("ArrowRight"), {0, 77}, false},
        {"End", key("End"), {0, 79}, false},
        {"Down", key("ArrowDown"), {0, 80}, false},
        {"Page Down", key("PageDown"), {0, 81}, false},
        {"Insert", key("Insert"), {0, 82}, false},
        {"Delete", key("Delete"), {0, 83}, false},
        {"Up held", with(key("ArrowUp"), false, false, false, true), {0, 72}, false},
        // Nothing for the program: the browser does what it does with them.
        {"Euro sign (not Latin-1)", key("\xE2\x82\xAC"), {}, true},
        {"Ctrl+digit", with(key("1"), true, false), {}, true},
        {"Windows key + letter", with(key("a"), false, false, true), {}, true},
        {"Shift alone", key("Shift"), {}, true},
        {"dead key", key("Dead"), {}, true},
        {"unknown key", key("Unidentified"), {}, true},
        {"Pause without Ctrl", key("Pause"), {}, true},
        {"cut-off UTF-8", key("\xC3"), {}, true},
        {"stray continuation byte", key("\xA4"), {}, true},
        {"empty", key(""), {}, true},
    };
    for (const KeyCase& c : cases) {
        const WebKey k = web_key_down(c.event);
        EXPECT_EQ(k.act, KeyAct::Codes) << c.what;
        EXPECT_EQ(codes_of(k), c.codes) << c.what;
        EXPECT_EQ(k.browser_too, c.browser_too) << c.what;
    }
}

TEST(WebKeyDown, BackEndKeysAreActionsOncePerPress) {
    struct ActionCase {
        const char* what;
        WebKeyEvent event;
        KeyAct action;
    };
    const ActionCase cases[] = {
        {"Alt+Enter", with(key("Enter"), false, true), KeyAct::FullScreen},
        {"F12", key("F12"), KeyAct::SaveScreen},
        {"Print Screen", key("PrintScreen"), KeyAct::SaveScreen},
        {"Ctrl+Break", with(key("Pause"), true, false), KeyAct::Break},
        {"Break key", key("Cancel"), KeyAct::Break},
    };
    for (const ActionCase& c : cases) {
        const WebKey k = web_key_down(c.event);
        EXPECT_EQ(k.act, c.action) << c.what;
        EXPECT_EQ(k.n, 0) << c.what;
        EXPECT_FALSE(k.browser_too) << c.what;
    }
    // A held key does not toggle or save again, and gives no code either.
    for (const WebKeyEvent& held : {with(key("Enter"), false, true, false, true),
                                    with(key("F12"), false, false, false, true)}) {
        const WebKey k = web_key_down(held);
        EXPECT_EQ(k.act, KeyAct::Codes) << held.key;
        EXPECT_EQ(k.n, 0) << held.key;
    }
}

}  // namespace
