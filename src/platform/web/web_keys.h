// Keys of the browser page: a DOM keydown event as the PC keyboard's codes,
// the same codes that the desktop window gives for the same key. Plain C++
// (no browser types), so that the table is tested with the other tests.
//
// Keys are known by KeyboardEvent.key: the character the key types in the
// keyboard layout, with Shift and AltGr applied, or the name of a key that
// types nothing ("Enter", "F1", "ArrowUp"; the keypad's keys with NumLock
// off are named like the cursor block, with NumLock on they type digits).
#pragma once

#include <string_view>

#include "platform/keys.h"

struct WebKeyEvent {
    std::string_view key;  // KeyboardEvent.key
    bool ctrl = false, alt = false, meta = false, shift = false;
    bool repeat = false;  // the key is held and repeats
};

// A keydown event as the PC keyboard's codes or the back end's action
// (platform/keys.h).
struct WebKey : KeyResult {
    // The browser's own use of the key goes on (its default action is not
    // prevented): reload, the browser's full screen, its Ctrl shortcuts,
    // and keys that give the program nothing.
    bool browser_too = false;
};

WebKey web_key_down(const WebKeyEvent& e);
