// The SDL back end's own pieces, shared by its files and its tests: key
// mapping, presentation and the tone generator. Only src/platform/sdl and
// its tests include this header (it brings in SDL).
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/panel.h"
#include "platform/shown.h"
#include "platform/speaker.h"
#include "platform/strip.h"

// ---- Keys (input.cpp) ---------------------------------------------------

// A key-down event as the PC keyboard's codes (platform/keys.h). Alt+letter
// and Alt+digit wait for the key's text (AltKeyHold below), since AltGr may
// make them another character.
struct SdlKey : KeyResult {
    bool alt_letter = false;
};

// A key-down event (the key's position, its symbol in the layout, the
// modifiers) as key codes or a back-end action. Printable characters give
// nothing here: they arrive as text (text_codes, platform/keys.h), so no key
// arrives twice.
// repeat is the desktop's key repeat.
SdlKey translate_key(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mod, bool repeat);

// Alt+letter and Alt+digit are extended keys (0 and the key's PC scan
// code), as on the PC keyboard. But the window system sends the key's text
// after its key-down: the letter itself, since Alt picks no other
// character, or, where the key was pressed with AltGr (which SDL may report
// as right Alt), maybe another character. So the extended key waits for the
// text: the key's own letter or digit is dropped and the extended key
// given, another character is given in its place, and when the events at
// hand are all handled without a text the extended key is given.
struct AltKeyHold {
    bool waiting = false;  // the extended key is not given yet
    bool held = false;     // text events still belong to this key
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;  // what the key types without modifiers
    bool altgr = false;              // pressed so that it may type another character
    std::uint8_t scan = 0;
};

// The key-down of any key: the waiting extended key, if any, and text no
// longer belongs to the held one.
std::vector<std::uint8_t> alt_key_end(AltKeyHold& hold);
// The key-up of a key: as alt_key_end when it is the held one.
std::vector<std::uint8_t> alt_key_up(AltKeyHold& hold, SDL_Scancode key);
// The key-down of an Alt+letter or digit (pressed.alt_letter) starts a hold.
void alt_key_down(AltKeyHold& hold, const KeyResult& pressed, SDL_Scancode key, SDL_Keycode sym,
                  std::uint16_t mod);
// A text event: its codes, or the held key's codes in place of its own letter.
std::vector<std::uint8_t> alt_key_text(AltKeyHold& hold, std::string_view utf8);
// The events at hand are handled: the waiting extended key, if any; text
// that comes later for the same key is still dropped.
std::vector<std::uint8_t> alt_key_settle(AltKeyHold& hold);

// ---- Settings (system.cpp) ----------------------------------------------

// CUBIC3D_SCALE: fill (the default, also for the empty value) or integer,
// in any letter case; anything else: none.
std::optional<ScaleMode> setting_scale(std::string_view value);
// value equals word (lower case) in any letter case.
bool same_word(std::string_view value, std::string_view word);
// An on-or-off setting from the environment: 1, yes, true are on; 0, no,
// false and the empty value are off; any letter case. Anything else: none.
std::optional<bool> setting_switch(std::string_view value);

// ---- Presentation (video.cpp) -------------------------------------------

// One frame to show: colour indices and the colours they stand for.
struct VideoFrame {
    const std::uint8_t* pix = nullptr;  // W * H colour indices, row-major
    int w = 0, h = 0;
    std::uint32_t argb[16] = {};  // colour of each index, 8 bits per component
    bool nonsquare = false;       // shown at 4:3
    // The status strip below the picture (platform/strip.h): strip_w *
    // strip_h bytes, 1 for text; none when strip_h is 0. It is as wide as
    // the picture and the panel beside it.
    const std::uint8_t* strip = nullptr;
    int strip_w = 0, strip_h = 0;
    // The panel beside the picture (platform/panel.h), panel_side shown
    // pixels a side (0: none): panel_w x panel_h colour indices (none yet:
    // black) and their colours.
    int panel_side = 0;
    const std::uint8_t* panel = nullptr;
    int panel_w = 0, panel_h = 0;
    std::uint32_t panel_argb[kPanelColours] = {};
};

// How a W x H frame is laid into an output of ow x oh pixels.
struct ScalePlan {
    SDL_Rect dst = {0, 0, 0, 0};  // the picture's rectangle in the output
    int kx = 1, ky = 1;           // whole-number prescale (nearest neighbour)
    bool smooth = false;          // linear from the prescaled frame to dst
};

ScalePlan scale_plan(int w, int h, bool nonsquare, int ow, int oh, ScaleMode mode);

// A colour of the colour table (0 ... 63 per component) as 0xAARRGGBB.
std::uint32_t pack_argb(int r, int g, int b);

// A window size for a w x h frame: the largest whole multiple of its shown
// size (4:3 when nonsquare) inside maxw x maxh, at least one; with a status
// strip of strip_h rows below the picture and a panel of panel_side
// columns beside it, at the same scale.
void window_size(int w, int h, bool nonsquare, int maxw, int maxh, int& ww, int& wh,
                 int strip_h = 0, int panel_side = 0);

// How an output of ow x oh is shared between the picture and a status strip
// of strip_h rows below a picture of shown height sh: the picture's part,
// the rows from the top (all of oh without a strip).
int picture_rows(int oh, int sh, int strip_h);

struct Video {
    SDL_Renderer* ren = nullptr;
    SDL_Texture* frame = nullptr;  // streaming, the frame in its own size
    int fw = 0, fh = 0;
    SDL_Texture* wide = nullptr;  // render target, the frame prescaled
    int ww = 0, wh = 0;
    SDL_Texture* strip = nullptr;  // streaming, the status strip in its own size
    int sw = 0, sh = 0;
    SDL_Texture* panel = nullptr;  // streaming, the panel's image in its own size
    int pw = 0, ph = 0;
    int max_tex = 0;  // largest texture side, 0 = no limit
    bool targets = false;
    ScaleMode scale_mode = ScaleMode::Fill;
    // Presenting.
    std::uint64_t version = 0;  // screen_version of the last presented frame
    bool dirty = true;          // present even when the frame did not change
    bool minimised = false;
    std::chrono::steady_clock::duration period = std::chrono::milliseconds(16);
    std::chrono::steady_clock::time_point last{};  // last present, zero for never
    // How long the last present of a frame took; until one was measured, a
    // guess on the slow side, so a first drawing is not slowed down.
    std::chrono::steady_clock::duration cost = std::chrono::milliseconds(5);
    std::chrono::steady_clock::time_point resumed{};  // the program last stopped blocking
    std::uint64_t strip_version = 0;                  // strip_version of the last presented strip
    std::uint64_t panel_version = 0;                  // panel_version of the last presented panel
    SDL_Rect shown = {0, 0, 0, 0};                    // where the last frame went in the output
};

// The framebuffer pixel shown at output pixel (x, y) of the last frame, or
// nothing outside it.
std::optional<PointerAt> frame_pixel(const Video& v, int x, int y);

// Set up on a renderer; false when it cannot draw at all.
bool video_open(Video& v, SDL_Renderer* ren);
// Drop the textures (the renderer is the caller's).
void video_close(Video& v);
// The textures were lost with the render device: make them anew.
void video_reset(Video& v);
// Draw the frame into the renderer's output (no present); false on an SDL failure.
bool draw_frame(Video& v, const VideoFrame& f);
// Show the framebuffer if it changed (or dirty): while the program works
// (blocking false) at most once per period and so rarely that presenting
// takes at most a twentieth of the time since it last presented or stopped
// blocking; when blocking is next, at once.
void present(Video& v, bool blocking);

// ---- Sound (sound.cpp) --------------------------------------------------

// The tone generator: a square-wave tone and the bell, each with a short
// gain ramp so that starting and stopping do not click.
struct Voice {
    double phase = 0;  // 0 ... 1
    double inc = 0;    // phase step per sample
    float gain = 0;    // current gain, ramped towards the target
};

struct Synth {
    int rate = 48000;
    Voice tone, bell;
    std::uint32_t bell_seen = 0;  // bell requests already started
    std::uint32_t bell_left = 0;  // samples of the bell still to play at full gain
};

// n mono samples for the requests: tone hz (0 = off) and the count of bell
// requests so far (a new count starts a bell).
void synthesize(Synth& s, std::uint16_t hz, std::uint32_t bells, float* out, int n);

// Audio device: open or closed; silence when there is none.
void sound_open();
void sound_close();
void sound_tone(std::uint16_t hz);
void sound_bell();
// Before a wait that may be long: a device that plays only silence is
// closed (its thread would wake the program for every buffer of silence)
// and opens again with the next tone or bell; -1 then, or while there is
// no device. While a sound still plays: the milliseconds after which to
// ask again.
int sound_rest();
// The device is closed by sound_rest until the next sound.
bool sound_resting();
