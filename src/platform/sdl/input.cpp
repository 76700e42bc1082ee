// Keys: SDL key events as the PC keyboard's codes. Ordinary characters come
// from text-input events, so Shift and the keyboard layout are respected;
// the keys that type nothing come from key-down events, an extended key as
// 0 followed by its PC scan code. Those keys are known by their position
// (the SDL scan code), which every layout leaves alone and which SDL reports
// even where it finds no key symbol (Print Screen under some X servers);
// only Ctrl+letter goes by the layout's letter. Alt+letter and Alt+digit
// are extended keys, known by their position too.
#include "platform/keys.h"
#include "platform/sdl/sdl_parts.h"

namespace {

// What a key that types nothing is on the PC keyboard, by its position.
PcKey pc_key_at(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_ESCAPE:
            return PcKey::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return PcKey::Enter;
        case SDL_SCANCODE_BACKSPACE:
            return PcKey::Backspace;
        case SDL_SCANCODE_TAB:
            return PcKey::Tab;
        case SDL_SCANCODE_F1:
            return PcKey::F1;
        case SDL_SCANCODE_F2:
            return PcKey::F2;
        case SDL_SCANCODE_F3:
            return PcKey::F3;
        case SDL_SCANCODE_F4:
            return PcKey::F4;
        case SDL_SCANCODE_F5:
            return PcKey::F5;
        case SDL_SCANCODE_F6:
            return PcKey::F6;
        case SDL_SCANCODE_F7:
            return PcKey::F7;
        case SDL_SCANCODE_F8:
            return PcKey::F8;
        case SDL_SCANCODE_F9:
            return PcKey::F9;
        case SDL_SCANCODE_F10:
            return PcKey::F10;
        case SDL_SCANCODE_F11:
            return PcKey::F11;
        case SDL_SCANCODE_F12:
            return PcKey::F12;
        case SDL_SCANCODE_PRINTSCREEN:
            return PcKey::PrintScreen;
        case SDL_SCANCODE_CANCEL:
            return PcKey::Cancel;
        case SDL_SCANCODE_PAUSE:
            return PcKey::Pause;
        case SDL_SCANCODE_HOME:
            return PcKey::Home;
        case SDL_SCANCODE_UP:
            return PcKey::Up;
        case SDL_SCANCODE_PAGEUP:
            return PcKey::PageUp;
        case SDL_SCANCODE_LEFT:
            return PcKey::Left;
        case SDL_SCANCODE_RIGHT:
            return PcKey::Right;
        case SDL_SCANCODE_END:
            return PcKey::End;
        case SDL_SCANCODE_DOWN:
            return PcKey::Down;
        case SDL_SCANCODE_PAGEDOWN:
            return PcKey::PageDown;
        case SDL_SCANCODE_INSERT:
            return PcKey::Insert;
        case SDL_SCANCODE_DELETE:
            return PcKey::Delete;
        default:
            return PcKey::None;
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
PcKey key_pad_key(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_KP_7:
            return PcKey::Home;
        case SDL_SCANCODE_KP_8:
            return PcKey::Up;
        case SDL_SCANCODE_KP_9:
            return PcKey::PageUp;
        case SDL_SCANCODE_KP_4:
            return PcKey::Left;
        case SDL_SCANCODE_KP_6:
            return PcKey::Right;
        case SDL_SCANCODE_KP_1:
            return PcKey::End;
        case SDL_SCANCODE_KP_2:
            return PcKey::Down;
        case SDL_SCANCODE_KP_3:
            return PcKey::PageDown;
        case SDL_SCANCODE_KP_0:
            return PcKey::Insert;
        case SDL_SCANCODE_KP_PERIOD:
            return PcKey::Delete;
        default:
            return PcKey::None;
    }
}

SdlKey sdl_key(const KeyResult& k) {
    SdlKey s;
    static_cast<KeyResult&>(s) = k;
    return s;
}

}  // namespace

SdlKey translate_key(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mod, bool repeat) {
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    if (const PcKey pc = pc_key_at(key); pc != PcKey::None) {
        return sdl_key(pc_key(pc, ctrl, alt, repeat, shift));
    }
    // With Ctrl held no text arrives; Ctrl+letter is the control code 1 ... 26.
    if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
        return sdl_key(key_code(static_cast<std::uint8_t>(sym - SDLK_a + 1)));
    }
    if ((alt || (mod & KMOD_MODE) != 0)) {
        if (const std::uint8_t scan = letter_scan(key); scan != 0) {
            SdlKey k = sdl_key(key_extended(scan));
            k.alt_letter = true;
            return k;
        }
    }
    if ((mod & KMOD_NUM) == 0) {
        if (const PcKey pad = key_pad_key(key); pad != PcKey::None) {
            return sdl_key(pc_key(pad, ctrl, alt, repeat));
        }
    }
    return {};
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
