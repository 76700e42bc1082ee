// Keys of the browser page: a DOM keydown event as the PC keyboard's codes,
// the same codes that the desktop window gives for the same key. Plain C++
// (no browser types), so that the table is tested with the other tests.
//
// Keys are known by KeyboardEvent.key: the character the key types in the
// keyboard layout, with Shift and AltGr applied, or the name of a key that
// types nothing ("Enter", "F1", "ArrowUp"; the keypad's keys with NumLock
// off are named like the cursor block, with NumLock on they type digits).
#pragma once

#include <cstdint>
#include <string_view>

// What a keydown event asks for.
enum class WebKeyAction {
    Codes,       // push codes[0 ... count - 1] (count may be 0: the key gives nothing)
    FullScreen,  // Alt+Enter: full screen on or off
    SaveScreen,  // F12 (and Print Screen, where the browser passes it on): PNG download
    Break,       // Ctrl+Break: end the program with exit code 255
};

struct WebKeyEvent {
    std::string_view key;  // KeyboardEvent.key
    bool ctrl = false, alt = false, meta = false, shift = false;
    bool repeat = false;  // the key is held and repeats
};

struct WebKey {
    WebKeyAction action = WebKeyAction::Codes;
    int count = 0;
    std::uint8_t codes[2] = {0, 0};
    // The browser's own use of the key goes on (its default action is not
    // prevented): reload, the browser's full screen, its Ctrl shortcuts,
    // and keys that give the program nothing.
    bool browser_too = false;
};

WebKey web_key_down(const WebKeyEvent& e);
