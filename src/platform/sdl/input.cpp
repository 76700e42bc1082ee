// Keys: SDL key events as the PC keyboard's codes. Ordinary characters come
// from text-input events, so Shift and the keyboard layout are respected;
// the keys that type nothing come from key-down events, an extended key as
// 0 followed by its PC scan code. Those keys are known by their position
// (the SDL scan code), which every layout leaves alone and which SDL reports
// even where it finds no key symbol (Print Screen under some X servers);
// only Ctrl+letter goes by the layout's letter. Alt+letter and Alt+digit
// are extended keys, known by their position too.
#include "platform/sdl/sdl_parts.h"

namespace {

KeyResult codes1(std::uint8_t c) {
    KeyResult k;
    k.n = 1;
    k.code[0] = c;
    return k;
}

KeyResult extended(std::uint8_t scan) {
    KeyResult k;
    k.n = 2;
    k.code[0] = 0;
    k.code[1] = scan;
    return k;
}

KeyResult action(KeyAct act) {
    KeyResult k;
    k.act = act;
    return k;
}

// PC scan code of a key that types nothing, 0 when it has none.
std::uint8_t pc_scan(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_F1:
            return 59;
        case SDL_SCANCODE_F2:
            return 60;
        case SDL_SCANCODE_F3:
            return 61;
        case SDL_SCANCODE_F4:
            return 62;
        case SDL_SCANCODE_F5:
            return 63;
        case SDL_SCANCODE_F6:
            return 64;
        case SDL_SCANCODE_F7:
            return 65;
        case SDL_SCANCODE_F8:
            return 66;
        case SDL_SCANCODE_F9:
            return 67;
        case SDL_SCANCODE_F10:
            return 68;
        case SDL_SCANCODE_F11:
            return 133;
        case SDL_SCANCODE_HOME:
            return 71;
        case SDL_SCANCODE_UP:
            return 72;
        case SDL_SCANCODE_PAGEUP:
            return 73;
        case SDL_SCANCODE_LEFT:
            return 75;
        case SDL_SCANCODE_RIGHT:
            return 77;
        case SDL_SCANCODE_END:
            return 79;
        case SDL_SCANCODE_DOWN:
            return 80;
        case SDL_SCANCODE_PAGEDOWN:
            return 81;
        case SDL_SCANCODE_INSERT:
            return 82;
        case SDL_SCANCODE_DELETE:
            return 83;
        default:
            return 0;
    }
}

// PC scan code of a letter or digit key of the main block, 0 for others.
std::uint8_t letter_scan(SDL_Scancode key) {
    // SDL_SCANCODE_A ... SDL_SCANCODE_Z, then 1 ... 9 and 0.
    constexpr std::uint8_t kLetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
        return kLetterScans[key - SDL_SCANCODE_A];
    }
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) {
        // Alt+1 ... Alt+9 are 120 ... 128, Alt+0 is 129.
        return static_cast<std::uint8_t>(120 + (key - SDL_SCANCODE_1));
    }
    return 0;
}

// The keypad with NumLock off is the cursor block; with NumLock on it types
// digits, which arrive as text.
std::uint8_t key_pad_scan(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_KP_7:
            return 71;
        case SDL_SCANCODE_KP_8:
            return 72;
        case SDL_SCANCODE_KP_9:
            return 73;
        case SDL_SCANCODE_KP_4:
            return 75;
        case SDL_SCANCODE_KP_6:
            return 77;
        case SDL_SCANCODE_KP_1:
            return 79;
        case SDL_SCANCODE_KP_2:
            return 80;
        case SDL_SCANCODE_KP_3:
            return 81;
        case SDL_SCANCODE_KP_0:
            return 82;
        case SDL_SCANCODE_KP_PERIOD:
            return 83;
        default:
            return 0;
    }
}

}  // namespace

KeyResult translate_key(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mod, bool repeat) {
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool enter = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;

    // Alt+Enter, Print Screen and Ctrl+Break belong to the back end; a held
    // key does not toggle or save again. F12 saves the screen too: desktops
    // take Print Screen for a screenshot tool of their own.
    if (enter && alt) {
        return repeat ? KeyResult{} : action(KeyAct::FullScreen);
    }
    if (key == SDL_SCANCODE_PRINTSCREEN || key == SDL_SCANCODE_F12) {
        return repeat ? KeyResult{} : action(KeyAct::PrintScreen);
    }
    if (key == SDL_SCANCODE_CANCEL || (key == SDL_SCANCODE_PAUSE && ctrl)) {
        return action(KeyAct::Break);
    }

    if (enter) {
        return codes1(13);
    }
    switch (key) {
        case SDL_SCANCODE_ESCAPE:
            return codes1(27);
        case SDL_SCANCODE_BACKSPACE:
            return codes1(8);
        case SDL_SCANCODE_TAB:
            return codes1(9);
        default:
            break;
    }
    // With Ctrl held no text arrives; Ctrl+letter is the control code 1 ... 26.
    if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
        return codes1(static_cast<std::uint8_t>(sym - SDLK_a + 1));
    }
    if ((alt || (mod & KMOD_MODE) != 0)) {
        if (const std::uint8_t scan = letter_scan(key); scan != 0) {
            KeyResult k = extended(scan);
            k.alt_letter = true;
            return k;
        }
    }
    if (const std::uint8_t scan = pc_scan(key); scan != 0) {
        return extended(scan);
    }
    if ((mod & KMOD_NUM) == 0) {
        if (const std::uint8_t scan = key_pad_scan(key); scan != 0) {
            return extended(scan);
        }
    }
    return {};
}

std::vector<std::uint8_t> text_codes(std::string_view utf8) {
    std::vector<std::uint8_t> codes;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Length of the sequence and the bits of its lead byte; a stray or
        // invalid byte is skipped alone.
        std::size_t len = 1;
        std::uint32_t cp = lead;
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
            continue;
        }
        std::size_t got = 1;
        while (got < len && i + got < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + got]) & 0xC0u) == 0x80u) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + got]) & 0x3Fu);
            ++got;
        }
        i += got;
        if (got != len) {
            continue;  // cut-off sequence
        }
        if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) {
            codes.push_back(static_cast<std::uint8_t>(cp));
        }
    }
    return codes;
}

std::vector<std::uint8_t> alt_key_end(AltKeyHold& hold) {
    std::vector<std::uint8_t> codes = alt_key_settle(hold);
    hold.held = false;
    return codes;
}

std::vector<std::uint8_t> alt_key_up(AltKeyHold& hold, SDL_Scancode key) {
    if (!hold.held || key != hold.key) {
        return {};
    }
    return alt_key_end(hold);
}

void alt_key_down(AltKeyHold& hold, const KeyResult& pressed, SDL_Scancode key, SDL_Keycode sym,
                  std::uint16_t mod) {
    hold.waiting = true;
    hold.held = true;
    hold.key = key;
    hold.sym = sym;
    // Left Alt alone picks no other character; right Alt may be AltGr, and
    // so may Ctrl+Alt (as some systems send AltGr).
    hold.altgr = (mod & (KMOD_RALT | KMOD_MODE)) != 0 || (mod & KMOD_CTRL) != 0;
    hold.scan = pressed.code[1];
}

std::vector<std::uint8_t> alt_key_text(AltKeyHold& hold, std::string_view utf8) {
    std::vector<std::uint8_t> codes = text_codes(utf8);
    if (!hold.held) {
        return codes;
    }
    bool own = !hold.altgr;
    if (codes.size() == 1) {
        const std::uint8_t c = codes[0];
        const std::uint8_t lower =
            (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c - 'A' + 'a') : c;
        own = own || static_cast<SDL_Keycode>(c) == hold.sym ||
              static_cast<SDL_Keycode>(lower) == hold.sym;
    }
    if (own) {
        return alt_key_settle(hold);
    }
    // AltGr typed a character: it stands instead of the extended key.
    hold.waiting = false;
    return codes;
}

std::vector<std::uint8_t> alt_key_settle(AltKeyHold& hold) {
    if (!hold.waiting) {
        return {};
    }
    hold.waiting = false;
    return {0, hold.scan};
}
