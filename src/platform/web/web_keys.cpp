// The key table of the web back end. Characters give their code (U+0020 ...
// U+007E as themselves, U+00A0 ... U+00FF as that byte), keys that type
// nothing give the PC's codes: an extended key is 0 followed by its PC scan
// code, as on the desktop.
#include "platform/web/web_keys.h"

namespace {

struct NamedKey {
    std::string_view name;
    std::uint8_t scan;
};

// Keys that type nothing, with their PC scan codes.
constexpr NamedKey kExtendedKeys[] = {
    {"F1", 59},         {"F2", 60},   {"F3", 61},        {"F4", 62},       {"F5", 63},
    {"F6", 64},         {"F7", 65},   {"F8", 66},        {"F9", 67},       {"F10", 68},
    {"F11", 133},       {"Home", 71}, {"ArrowUp", 72},   {"PageUp", 73},   {"ArrowLeft", 75},
    {"ArrowRight", 77}, {"End", 79},  {"ArrowDown", 80}, {"PageDown", 81}, {"Insert", 82},
    {"Delete", 83},
};

WebKey codes1(std::uint8_t c) {
    WebKey k;
    k.count = 1;
    k.codes[0] = c;
    return k;
}

WebKey extended(std::uint8_t scan) {
    WebKey k;
    k.count = 2;
    k.codes[0] = 0;
    k.codes[1] = scan;
    return k;
}

WebKey action(WebKeyAction a) {
    WebKey k;
    k.action = a;
    return k;
}

WebKey nothing() {
    WebKey k;
    k.browser_too = true;
    return k;
}

// The code point of s when s is exactly one well-formed UTF-8 sequence.
bool one_code_point(std::string_view s, std::uint32_t& cp) {
    if (s.empty()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t len = 0;
    if (lead < 0x80) {
        len = 1;
        cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07u;
    } else {
        return false;
    }
    if (s.size() != len) {
        return false;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0u) != 0x80u) {
            return false;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    return true;
}

}  // namespace

WebKey web_key_down(const WebKeyEvent& e) {
    // Alt+Enter, F12 and Ctrl+Break belong to the back end; a held key does
    // not toggle or save again.
    if (e.key == "Enter" && e.alt) {
        return e.repeat ? WebKey{} : action(WebKeyAction::FullScreen);
    }
    if (e.key == "F12" || e.key == "PrintScreen") {
        return e.repeat ? WebKey{} : action(WebKeyAction::SaveScreen);
    }
    if (e.key == "Cancel" || (e.key == "Pause" && e.ctrl)) {
        return action(WebKeyAction::Break);
    }
    // The system's and the browser's shortcuts with the Windows or Command key.
    if (e.meta) {
        return nothing();
    }
    if (e.key == "Enter") {
        return codes1(13);
    }
    if (e.key == "Escape") {
        return codes1(27);
    }
    if (e.key == "Backspace") {
        return codes1(8);
    }
    if (e.key == "Tab") {
        return codes1(9);
    }
    std::uint32_t cp = 0;
    if (one_code_point(e.key, cp)) {
        // Ctrl+letter is the control code 1 ... 26, Ctrl+C (3) among them;
        // the browser keeps its other Ctrl shortcuts. Ctrl with Alt is AltGr
        // on some systems, which types characters.
        if (e.ctrl && !e.alt) {
            if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) {
                WebKey k = codes1(static_cast<std::uint8_t>((cp | 0x20u) - 'a' + 1));
                k.browser_too = (cp | 0x20u) != 'c';
                return k;
            }
            return nothing();
        }
        if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) {
            return codes1(static_cast<std::uint8_t>(cp));
        }
        return nothing();
    }
    for (const NamedKey& n : kExtendedKeys) {
        if (e.key == n.name) {
            // Shift with a cursor key: its scan code plus 128, as on the
            // desktop (explore mode's sample step).
            const bool cursor = n.scan == 72 || n.scan == 73 || n.scan == 75 || n.scan == 77 ||
                                n.scan == 80 || n.scan == 81;
            WebKey k = extended(static_cast<std::uint8_t>(n.scan + (cursor && e.shift ? 128 : 0)));
            // Reload and the browser's own full screen stay the browser's.
            k.browser_too = n.name == "F5" || n.name == "F11";
            return k;
        }
    }
    return nothing();
}
