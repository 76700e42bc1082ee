// The PC keyboard's codes, shared by the back ends.
#include "platform/keys.h"

namespace {

// One row of the table that pc_key searches from the front; the scan becomes the second code of an
// extended key.
struct ScanOf {
    PcKey key;
    std::uint8_t scan;
};

// The PC scan codes of the keys that are extended keys.
constexpr ScanOf kScans[] = {
    {PcKey::F1, 59},     {PcKey::F2, 60},     {PcKey::F3, 61},       {PcKey::F4, 62},
    {PcKey::F5, 63},     {PcKey::F6, 64},     {PcKey::F7, 65},       {PcKey::F8, 66},
    {PcKey::F9, 67},     {PcKey::F10, 68},    {PcKey::F11, 133},     {PcKey::Home, 71},
    {PcKey::Up, 72},     {PcKey::PageUp, 73}, {PcKey::Left, 75},     {PcKey::Right, 77},
    {PcKey::End, 79},    {PcKey::Down, 80},   {PcKey::PageDown, 81}, {PcKey::Insert, 82},
    {PcKey::Delete, 83},
};

// A repeat leaves act at Codes with n at 0 and sets held, so holding the key down neither runs the
// action again nor yields a code.
KeyResult action(KeyAct act, bool repeat) {
    KeyResult k;
    if (repeat) {
        k.held = true;
    } else {
        k.act = act;
    }
    return k;
}

}  // namespace

KeyResult key_code(std::uint8_t c) {
    KeyResult k;
    k.n = 1;
    k.code[0] = c;
    return k;
}

KeyResult key_extended(std::uint8_t scan) {
    KeyResult k;
    k.n = 2;
    k.code[0] = 0;
    k.code[1] = scan;
    return k;
}

KeyResult pc_key(PcKey key, bool ctrl, bool alt, bool repeat, bool shift) {
    // F12 saves the screen too: desktops take Print Screen for a
    // screenshot tool of their own.
    switch (key) {
        case PcKey::None:
            return {};
        case PcKey::Enter:
            // The repeat flag matters only to the action: plain Enter gives 13 again for each
            // repeat, as the other typing keys do.
            return alt ? action(KeyAct::FullScreen, repeat) : key_code(13);
        case PcKey::F12:
        case PcKey::PrintScreen:
            return action(KeyAct::SaveScreen, repeat);
        case PcKey::Cancel:
            return action(KeyAct::Break, false);
        case PcKey::Pause:
            return ctrl ? action(KeyAct::Break, false) : KeyResult{};
        case PcKey::Escape:
            return key_code(27);
        case PcKey::Backspace:
            return key_code(8);
        case PcKey::Tab:
            return key_code(9);
        default:
            break;
    }
    // Home and End are left out, so Shift does not change their codes. Shift+Up gives 72 + 128 =
    // 200 and Shift+PageDown gives 209, the highest sum, which still fits a byte.
    const bool cursor = key == PcKey::Up || key == PcKey::Down || key == PcKey::Left ||
                        key == PcKey::Right || key == PcKey::PageUp || key == PcKey::PageDown;
    for (const ScanOf& s : kScans) {
        if (s.key == key) {
            return key_extended(static_cast<std::uint8_t>(s.scan + (cursor && shift ? 128 : 0)));
        }
    }
    return {};
}

// The caller must ensure i < s.size(), as s[i] is read unchecked. Each call moves i by at least
// one byte, also on failure, so a loop over the text ends; cp is meaningful only when the result
// is true.
bool utf8_next(std::string_view s, std::size_t& i, std::uint32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    cp = lead;
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to the last branch
    // with the stray continuation bytes. For C3 A9, the lead leaves 3 and the loop below makes (3
    // << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07u;
    } else if (lead >= 0x80) {
        ++i;
        return false;
    }
    std::size_t got = 1;
    // A byte that does not continue the sequence is not consumed: in E2 41 only E2 is passed over,
    // and the next call reads 41 as "A".
    while (got < len && i + got < s.size() &&
           (static_cast<unsigned char>(s[i + got]) & 0xC0u) == 0x80u) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + got]) & 0x3Fu);
        ++got;
    }
    i += got;
    return got == len;
}

bool char_code(std::uint32_t cp, std::uint8_t& code) {
    // Control codes are refused, so typed text cannot produce a 0, which would read as the start
    // of an extended key.
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) {
        code = static_cast<std::uint8_t>(cp);
        return true;
    }
    return false;
}

std::vector<std::uint8_t> text_codes(std::string_view utf8) {
    std::vector<std::uint8_t> codes;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp = 0;
        std::uint8_t c = 0;
        // The order matters: char_code sees cp only after a whole sequence.
        if (utf8_next(utf8, i, cp) && char_code(cp, c)) {
            codes.push_back(c);
        }
    }
    return codes;
}
