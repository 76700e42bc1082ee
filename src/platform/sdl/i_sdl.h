// The SDL back end's own pieces, shared by its files and its tests: key
// mapping, presentation and the tone generator. Only src/platform/sdl and
// its tests include this header (it brings in SDL).
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

// ---- Keys (i_input.cpp) -------------------------------------------------

// What a key-down event asks for.
enum class I_KEYACT {
    CODES,        // push CODE[0 ... N - 1] (N may be 0: the key gives nothing)
    FULLSCREEN,   // Alt+Enter: toggle full screen
    PRINTSCREEN,  // save the screen as a PNG file
    BREAK,        // Ctrl+Break: end the program with exit code 255
};

struct I_KEYTYP {
    I_KEYACT ACT = I_KEYACT::CODES;
    int N = 0;
    std::uint8_t CODE[2] = {0, 0};
};

// A key-down event (the key's position, its symbol in the layout, the
// modifiers) as key codes or a back-end action. Printable characters give
// nothing here: they arrive as text (I_TEXTCODES), so no key arrives twice.
// repeat is the desktop's key repeat.
I_KEYTYP I_KEYDOWN(SDL_Scancode key, SDL_Keycode sym, std::uint16_t mod, bool repeat);

// The characters of a text-input event (UTF-8) as key codes: U+0020 ...
// U+007E as their code, U+00A0 ... U+00FF as that byte, anything else dropped.
std::vector<std::uint8_t> I_TEXTCODES(std::string_view utf8);

// ---- Presentation (i_video.cpp) -----------------------------------------

// One frame to show: colour indices and the colours they stand for.
struct I_FRAMETYP {
    const std::uint8_t* PIX = nullptr;  // W * H colour indices, row-major
    int W = 0, H = 0;
    std::uint32_t ARGB[16] = {};  // colour of each index, 8 bits per component
    bool NONSQUARE = false;       // shown at 4:3
};

// How a W x H frame is laid into an output of OW x OH pixels.
struct I_PLANTYP {
    SDL_Rect DST = {0, 0, 0, 0};  // the picture's rectangle in the output
    int KX = 1, KY = 1;           // whole-number prescale (nearest neighbour)
    bool SMOOTH = false;          // linear from the prescaled frame to DST
};

I_PLANTYP I_PLAN(int w, int h, bool nonsquare, int ow, int oh);

// A colour of the colour table (0 ... 63 per component) as 0xAARRGGBB.
std::uint32_t I_ARGB(int r, int g, int b);

// A window size for a w x h frame: the largest whole multiple of its shown
// size (4:3 when nonsquare) inside maxw x maxh, at least one.
void I_WINDOWSIZE(int w, int h, bool nonsquare, int maxw, int maxh, int& ww, int& wh);

struct I_VIDEOTYP {
    SDL_Renderer* REN = nullptr;
    SDL_Texture* FRAME = nullptr;  // streaming, the frame in its own size
    int FW = 0, FH = 0;
    SDL_Texture* WIDE = nullptr;  // render target, the frame prescaled
    int WW = 0, WH = 0;
    int MAXTEX = 0;  // largest texture side, 0 = no limit
    bool TARGETS = false;
    // Presenting.
    std::uint64_t VERSION = 0;  // SCRVERSION of the last presented frame
    bool DIRTY = true;          // present even when the frame did not change
    bool MINIMISED = false;
    std::chrono::steady_clock::duration PERIOD = std::chrono::milliseconds(16);
    std::chrono::steady_clock::time_point LAST{};  // last present, zero for never
    // How long the last present of a frame took; until one was measured, a
    // guess on the slow side, so a first drawing is not slowed down.
    std::chrono::steady_clock::duration COST = std::chrono::milliseconds(5);
    std::chrono::steady_clock::time_point RESUMED{};  // the program last stopped blocking
};

// Set up on a renderer; false when it cannot draw at all.
bool I_VIDEOOPEN(I_VIDEOTYP& v, SDL_Renderer* ren);
// Drop the textures (the renderer is the caller's).
void I_VIDEOCLOSE(I_VIDEOTYP& v);
// The textures were lost with the render device: make them anew.
void I_VIDEORESET(I_VIDEOTYP& v);
// Draw the frame into the renderer's output (no present); false on an SDL failure.
bool I_DRAWFRAME(I_VIDEOTYP& v, const I_FRAMETYP& f);
// Show the framebuffer if it changed (or DIRTY): while the program works
// (blocking false) at most once per PERIOD and so rarely that presenting
// takes at most a twentieth of the time since it last presented or stopped
// blocking; when blocking is next, at once.
void I_PRESENT(I_VIDEOTYP& v, bool blocking);

// ---- Sound (i_sound.cpp) ------------------------------------------------

// The tone generator: a square-wave tone and the bell, each with a short
// gain ramp so that starting and stopping do not click.
struct I_VOICETYP {
    double PHASE = 0;  // 0 ... 1
    double INC = 0;    // phase step per sample
    float GAIN = 0;    // current gain, ramped towards the target
};

struct I_SYNTHTYP {
    int RATE = 48000;
    I_VOICETYP TONE, BELL;
    std::uint32_t BELLSEEN = 0;  // bell requests already started
    std::uint32_t BELLLEFT = 0;  // samples of the bell still to play at full gain
};

// n mono samples for the requests: tone hz (0 = off) and the count of bell
// requests so far (a new count starts a bell).
void I_SYNTH(I_SYNTHTYP& s, std::uint16_t hz, std::uint32_t bells, float* out, int n);

constexpr int I_BELLHZ = 750;
constexpr int I_BELLMS = 125;
constexpr int I_RAMPMS = 5;
constexpr float I_LEVEL = 0.2f;  // peak of each voice

// Audio device: open or closed; silence when there is none.
void I_SOUNDOPEN();
void I_SOUNDCLOSE();
void I_SOUNDTONE(std::uint16_t hz);
void I_SOUNDBELL();
