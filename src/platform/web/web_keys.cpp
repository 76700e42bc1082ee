// The key table of the web back end. Characters give their code (U+0020 ...
// U+007E as themselves, U+00A0 ... U+00FF as that byte), keys that type
// nothing give the PC's codes: an extended key is 0 followed by its PC scan
// code, as on the desktop.
#include "platform/web/web_keys.h"

namespace {

struct NamedKey {
    std::string_view name;
    PcKey key;
};

// Keys that type nothing, by KeyboardEvent.key.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", PcKey::Escape},
    {"Enter", PcKey::Enter},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"F11", PcKey::F11},
    {"F12", PcKey::F12},
    {"PrintScreen", PcKey::PrintScreen},
    {"Cancel", PcKey::Cancel},
    {"Pause", PcKey::Pause},
    {"Home", PcKey::Home},
    {"ArrowUp", PcKey::Up},
    {"PageUp", PcKey::PageUp},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"End", PcKey::End},
    {"ArrowDown", PcKey::Down},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
};

PcKey named_key(std::string_view name) {
    for (const NamedKey& n : kNamedKeys) {
        if (name == n.name) {
            return n.key;
        }
    }
    return PcKey::None;
}

WebKey web_key(const KeyResult& k, bool browser_too) {
    WebKey w;
    static_cast<KeyResult&>(w) = k;
    w.browser_too = browser_too;
    return w;
}

WebKey nothing() {
    return web_key({}, true);
}

}  // namespace

WebKey web_key_down(const WebKeyEvent& e) {
    const PcKey named = named_key(e.key);
    const KeyResult k = pc_key(named, e.ctrl, e.alt, e.repeat, e.shift);
    // Alt+Enter, F12 and Ctrl+Break belong to the back end, also with the
    // Windows or Command key; a held one does nothing.
    if (k.act != KeyAct::Codes || k.held) {
        return web_key(k, false);
    }
    // The system's and the browser's shortcuts with the Windows or Command key.
    if (e.meta) {
        return nothing();
    }
    if (named != PcKey::None) {
        // Reload and the browser's own full screen stay the browser's, and
        // so does a key that gives the program nothing.
        return web_key(k, k.n == 0 || named == PcKey::F5 || named == PcKey::F11);
    }
    std::uint32_t cp = 0;
    std::size_t end = 0;
    if (e.key.empty() || !utf8_next(e.key, end, cp) || end != e.key.size()) {
        return nothing();
    }
    // Ctrl+letter is the control code 1 ... 26, Ctrl+C (3) among them; the
    // browser keeps its other Ctrl shortcuts. Ctrl with Alt is AltGr on some
    // systems, which types characters.
    if (e.ctrl && !e.alt) {
        if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) {
            return web_key(key_code(static_cast<std::uint8_t>((cp | 0x20u) - 'a' + 1)),
                           (cp | 0x20u) != 'c');
        }
        return nothing();
    }
    std::uint8_t c = 0;
    return char_code(cp, c) ? web_key(key_code(c), false) : nothing();
}
