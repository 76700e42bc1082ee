// The SDL back end: the window, its events and the run time's end. Keys go
// to the core's key queue, the framebuffer is shown by i_video.cpp, sound
// comes from i_sound.cpp.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/i_backend.h"
#include "platform/png/png.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/sdl/i_sdl.h"

namespace {

using CLOCK = std::chrono::steady_clock;

struct SYSTYP {
    bool OPEN = false;
    SDL_Window* WIN = nullptr;
    SDL_Renderer* REN = nullptr;
    I_VIDEOTYP VIDEO;
    int WINW = 0, WINH = 0;      // window size to come back to from full screen
    CLOCK::time_point PUMPED{};  // the last time the poll asked for events
};

SYSTYP SYS;

// The throttle follows the refresh rate of the window's display (60 Hz when unknown).
void REFRESHPERIOD() {
    int hz = 60;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(SYS.WIN);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    SYS.VIDEO.PERIOD =
        std::chrono::duration_cast<CLOCK::duration>(std::chrono::nanoseconds(1'000'000'000 / hz));
}

void TOGGLEFULLSCREEN() {
    if ((SDL_GetWindowFlags(SYS.WIN) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(SYS.WIN, 0);
        SDL_SetWindowSize(SYS.WIN, SYS.WINW, SYS.WINH);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_GetWindowSize(SYS.WIN, &SYS.WINW, &SYS.WINH);
        SDL_SetWindowFullscreen(SYS.WIN, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(SDL_DISABLE);
    }
    SYS.VIDEO.DIRTY = true;
}

void PRINTSCREEN() {
    std::string saved;
    std::string error;
    if (PNGSAVENEXT(".", "cubic3d", saved, error)) {
        std::fprintf(stderr, "cubic3d: screen saved as %s\n", saved.c_str());
    } else {
        I_BELL();
        std::fprintf(stderr, "cubic3d: cannot save the screen: %s\n", error.c_str());
    }
}

// The window size of a mode: the largest whole multiple of its shown size
// that fits the desktop.
void DEFAULTSIZE(int w, int h, bool nonsquare, int& ww, int& wh) {
    SDL_Rect usable;
    const int display = SYS.WIN != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(SYS.WIN)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        usable = {0, 0, w, h};
    }
    I_WINDOWSIZE(w, h, nonsquare, usable.w, usable.h, ww, wh);
}

// Closing the window, a signal and Ctrl+Break end the program from whatever
// it is doing; graphics are left first.
[[noreturn]] void QUIT(int code) {
    I_CLOSE();
    HALT(code);
}

void WINDOWEVENT(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SYS.VIDEO.MINIMISED = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            SYS.VIDEO.MINIMISED = false;
            SYS.VIDEO.DIRTY = true;
            break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            SYS.VIDEO.DIRTY = true;
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            REFRESHPERIOD();
            SYS.VIDEO.DIRTY = true;
            break;
        default:
            break;
    }
}

void KEYDOWN(const SDL_KeyboardEvent& k) {
    const I_KEYTYP key = I_KEYDOWN(k.keysym.scancode, k.keysym.sym, k.keysym.mod, k.repeat != 0);
    switch (key.ACT) {
        case I_KEYACT::CODES:
            for (int i = 0; i < key.N; ++i) {
                KEYPUSH(key.CODE[i]);
            }
            break;
        case I_KEYACT::FULLSCREEN:
            TOGGLEFULLSCREEN();
            break;
        case I_KEYACT::PRINTSCREEN:
            PRINTSCREEN();
            break;
        case I_KEYACT::BREAK:
            QUIT(255);
    }
}

void EVENT(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            QUIT(0);
        case SDL_KEYDOWN:
            KEYDOWN(e.key);
            break;
        case SDL_TEXTINPUT:
            for (const std::uint8_t c : I_TEXTCODES(e.text.text)) {
                KEYPUSH(c);
            }
            break;
        case SDL_WINDOWEVENT:
            WINDOWEVENT(e.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
            SYS.VIDEO.DIRTY = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            I_VIDEORESET(SYS.VIDEO);
            break;
        default:
            break;
    }
}

// Every event that is waiting, in queue order: the window system's new ones
// are taken once (unless ask is false), then SDL's queue is handled;
// SDL_PollEvent would ask the window system again for every event taken.
void PUMP(bool ask = true) {
    if (ask) {
        SDL_PumpEvents();
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        EVENT(e);
    }
}

SDL_Renderer* MAKERENDERER(SDL_Window* win) {
    // Render targets first (the 4:3 modes are prescaled into one); without
    // them the frame is scaled directly. No vsync: presenting must not hold
    // up the drawing.
    for (const Uint32 flags :
         {Uint32{SDL_RENDERER_TARGETTEXTURE}, Uint32{0}, Uint32{SDL_RENDERER_SOFTWARE}}) {
        if (SDL_Renderer* ren = SDL_CreateRenderer(win, -1, flags); ren != nullptr) {
            return ren;
        }
    }
    return nullptr;
}

// SDL falls back to drivers that show nothing (offscreen, dummy) when there
// is no display. Such a driver counts as a display only when SDL_VIDEODRIVER
// asks for it by name (the tests do); otherwise the program would run unseen.
bool SHOWSNOTHING() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return true;
    }
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy" && name != "evdev") {
        return false;
    }
    const char* env = std::getenv("SDL_VIDEODRIVER");
    std::string_view asked(env != nullptr ? env : "");
    while (!asked.empty()) {
        const std::size_t comma = asked.find(',');
        if (asked.substr(0, comma) == name) {
            return false;
        }
        asked = comma == std::string_view::npos ? std::string_view() : asked.substr(comma + 1);
    }
    return true;
}

bool WINDOWED() {
    const char* env = std::getenv("CUBIC3D_WINDOW");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

}  // namespace

std::int16_t I_OPEN(int w, int h, bool nonsquare) {
    if (SYS.OPEN) {
        I_CLOSE();
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return GRNOTDETECTED;
    }
    if (SHOWSNOTHING()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return GRNOTDETECTED;
    }
    const bool windowed = WINDOWED();
    int ww = 0;
    int wh = 0;
    DEFAULTSIZE(w, h, nonsquare, ww, wh);
    const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE |
                         (windowed ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
    SYS.WIN =
        SDL_CreateWindow("cubic3d", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (SYS.WIN != nullptr) {
        SYS.REN = MAKERENDERER(SYS.WIN);
    }
    if (SYS.REN == nullptr || !I_VIDEOOPEN(SYS.VIDEO, SYS.REN)) {
        if (SYS.REN != nullptr) {
            SDL_DestroyRenderer(SYS.REN);
        }
        if (SYS.WIN != nullptr) {
            SDL_DestroyWindow(SYS.WIN);
        }
        SYS = SYSTYP{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return GRNOTDETECTED;
    }
    SYS.WINW = ww;
    SYS.WINH = wh;
    SYS.OPEN = true;
    REFRESHPERIOD();
    if (!windowed) {
        SDL_ShowCursor(SDL_DISABLE);
    }
    SDL_StartTextInput();
    I_SOUNDOPEN();
    I_PRESENT(SYS.VIDEO, true);
    SYS.VIDEO.RESUMED = CLOCK::now();
    return GROK;
}

void I_CLOSE() {
    if (!SYS.OPEN) {
        return;
    }
    I_SOUNDCLOSE();
    SDL_StopTextInput();
    SDL_ShowCursor(SDL_ENABLE);
    I_VIDEOCLOSE(SYS.VIDEO);
    SDL_DestroyRenderer(SYS.REN);
    SDL_DestroyWindow(SYS.WIN);
    SYS = SYSTYP{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void I_POLL() {
    if (!SYS.OPEN) {
        return;
    }
    // The drawing polls after every slice, thousands of times a second;
    // asking the window system for events costs a round trip, so it is
    // asked at most once a millisecond. A key still stops the drawing
    // within a millisecond of being pressed.
    const auto now = CLOCK::now();
    const bool ask = now - SYS.PUMPED >= std::chrono::milliseconds(1);
    if (ask) {
        SYS.PUMPED = now;
    }
    PUMP(ask);
    I_PRESENT(SYS.VIDEO, false);
}

void I_WAIT() {
    if (!SYS.OPEN) {
        // No window, so no keys: do not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    I_PRESENT(SYS.VIDEO, true);
    SDL_Event e;
    if (SDL_WaitEvent(&e) == 0) {
        SDL_Delay(10);
        return;
    }
    EVENT(e);
    PUMP();
    SYS.VIDEO.RESUMED = CLOCK::now();
}

void I_DELAY(std::uint16_t ms) {
    const auto deadline = CLOCK::now() + std::chrono::milliseconds(ms);
    if (!SYS.OPEN) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    PUMP();
    for (;;) {
        I_PRESENT(SYS.VIDEO, true);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CLOCK::now()).count();
        if (left <= 0) {
            break;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(left)) == 0) {
            break;  // timed out
        }
        EVENT(e);
        PUMP();
    }
    // The wait counts whole milliseconds; sleep off what is left of the last one.
    std::this_thread::sleep_until(deadline);
    SYS.VIDEO.RESUMED = CLOCK::now();
}

void I_TONE(std::uint16_t hz) {
    I_SOUNDTONE(hz);
}

void I_BELL() {
    I_SOUNDBELL();
}

std::int32_t I_TIMEOFDAY() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A leap second (60) counts as the last hundredths of its minute.
    const std::int32_t seconds =
        (local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59);
    const auto hundredths = static_cast<std::int32_t>(ts.tv_nsec / 10'000'000);
    return std::clamp(seconds * 100 + hundredths, 0, 8'639'999);
}

void I_HALT(int code) {
    I_CLOSE();
    SDL_Quit();
    std::fflush(stdout);
    std::exit(code);
}
