// The SDL back end: the window, its events and the run time's end. Keys go
// to the core's key queue, the framebuffer is shown by video.cpp, sound
// comes from sound.cpp.

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/echo.h"
#include "platform/console.h"
#include "platform/core.h"
#include "platform/graph.h"
#include "platform/i_backend.h"
#include "platform/panel.h"
#include "platform/png/png.h"
#include "platform/present.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_parts.h"
#include "platform/settings.h"
#include "platform/shown.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SdlSystem {
    bool open = false;
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    Video video;
    int win_w = 0, win_h = 0;      // window size to come back to from full screen
    bool centre_on_leave = false;  // made full screen: the window is centred when it leaves
    Clock::time_point pumped{};    // the last time the poll asked for events
    int strip_h = 0;               // the status strip's height the window was sized for
    int panel_side = 0;            // the panel's side the window was sized for
    AltKeyHold alt_key;            // an Alt+letter waiting for its text
};

SdlSystem sys;
std::string open_failure;  // why the last backend_open found no display

// While the display is looked for, SDL and libwayland (which SDL loads)
// would print lines of their own about every display they do not find
// ("XDG_RUNTIME_DIR is invalid or not set"); the program says in one line
// why it found none, so their lines are dropped meanwhile. libwayland is
// reached by its own name: SDL does not pass its log on.
bool looking = false;

void quiet_sdl_log(void*, int, SDL_LogPriority, const char*) {}

extern "C" void wayland_log(const char* fmt, va_list args) {
    if (!looking) {
        std::vfprintf(stderr, fmt, args);
    }
}

class DisplaySearch {
  public:
    DisplaySearch() {
        SDL_LogGetOutputFunction(&sdl_log, &sdl_log_data);
        SDL_LogSetOutputFunction(quiet_sdl_log, nullptr);
        // Loaded once and kept, so that SDL's own loading finds it with the handler set.
        static void* const wayland = dlopen("libwayland-client.so.0", RTLD_LAZY);
        if (wayland != nullptr) {
            using SetHandler = void (*)(void (*)(const char*, va_list));
            if (auto* set =
                    reinterpret_cast<SetHandler>(dlsym(wayland, "wl_log_set_handler_client"));
                set != nullptr) {
                set(wayland_log);
            }
        }
        looking = true;
    }
    ~DisplaySearch() {
        looking = false;
        SDL_LogSetOutputFunction(sdl_log, sdl_log_data);
    }
    DisplaySearch(const DisplaySearch&) = delete;
    DisplaySearch& operator=(const DisplaySearch&) = delete;

  private:
    SDL_LogOutputFunction sdl_log = nullptr;
    void* sdl_log_data = nullptr;
};

// The throttle follows the refresh rate of the window's display (60 Hz when unknown).
void refresh_period() {
    int hz = 60;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(sys.win);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    sys.video.period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000 / hz));
}

void toggle_full_screen() {
    if ((SDL_GetWindowFlags(sys.win) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(sys.win, 0);
        SDL_SetWindowSize(sys.win, sys.win_w, sys.win_h);
        if (sys.centre_on_leave) {
            SDL_SetWindowPosition(sys.win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            sys.centre_on_leave = false;
        }
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_GetWindowSize(sys.win, &sys.win_w, &sys.win_h);
        SDL_SetWindowFullscreen(sys.win, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(SDL_DISABLE);
    }
    sys.video.dirty = true;
}

void print_screen() {
    std::string saved;
    std::string error;
    if (png_save_next(".", std::string(kScreenPrefix), saved, error)) {
        std::fprintf(stderr, "cubic3d: screen saved as %s\n", saved.c_str());
        strip_note("screen saved to " + std::filesystem::path(saved).filename().string());
    } else {
        backend_bell();
        // The reason may name the current directory, which may hold anything.
        std::fprintf(stderr, "cubic3d: cannot save the screen: %s\n", echo_name(error).c_str());
        strip_note("screen not saved: " + echo_name(error));
    }
}

// The window size of a mode: the largest whole multiple of its shown size
// that fits the desktop.
void default_size(int w, int h, bool nonsquare, int& ww, int& wh) {
    SDL_Rect usable;
    const int display = sys.win != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(sys.win)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        usable = {0, 0, w, h};
    }
    window_size(w, h, nonsquare, usable.w, usable.h, ww, wh, strip_height(), panel_side());
}

// The status strip or the panel came, went or changed after the window
// opened (explore mode from the picture cycle, J there): a window takes its
// default size for them, as it has when they are there from the start; the
// full screen shares itself between them anyway.
void fit_strip() {
    if (strip_height() == sys.strip_h && panel_side() == sys.panel_side) {
        return;
    }
    sys.strip_h = strip_height();
    sys.panel_side = panel_side();
    int ww = 0;
    int wh = 0;
    default_size(screen_width(), screen_height(), screen_nonsquare(), ww, wh);
    sys.win_w = ww;
    sys.win_h = wh;
    if ((SDL_GetWindowFlags(sys.win) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0) {
        SDL_SetWindowSize(sys.win, ww, wh);
    }
    sys.video.dirty = true;
}

// Closing the window, a signal and Ctrl+Break end the program from whatever
// it is doing; graphics are left first.
[[noreturn]] void quit(int code) {
    backend_close();
    halt(code);
}

void window_event(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            sys.video.minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            sys.video.minimised = false;
            sys.video.dirty = true;
            break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            sys.video.dirty = true;
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            refresh_period();
            sys.video.dirty = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pointer_moved(std::nullopt);
            break;
        default:
            break;
    }
}

// The pointer at window point (x, y): the output counts real pixels, which
// on a high-DPI screen are more than the window's points.
void pointer_motion(int x, int y) {
    int ow = 0;
    int oh = 0;
    int ww = 0;
    int wh = 0;
    if (sys.ren == nullptr || SDL_GetRendererOutputSize(sys.ren, &ow, &oh) != 0) {
        return;
    }
    SDL_GetWindowSize(sys.win, &ww, &wh);
    if (ww <= 0 || wh <= 0) {
        return;
    }
    pointer_moved(frame_pixel(sys.video, x * ow / ww, y * oh / wh));
}

void push_codes(const std::vector<std::uint8_t>& codes) {
    for (const std::uint8_t c : codes) {
        key_push(c);
    }
}

void key_down(const SDL_KeyboardEvent& k) {
    push_codes(alt_key_end(sys.alt_key));
    const SdlKey key = translate_key(k.keysym.scancode, k.keysym.sym, k.keysym.mod, k.repeat != 0);
    switch (key.act) {
        case KeyAct::Codes:
            if (key.alt_letter) {
                alt_key_down(sys.alt_key, key, k.keysym.scancode, k.keysym.sym, k.keysym.mod);
                break;
            }
            for (int i = 0; i < key.n; ++i) {
                key_push(key.code[i]);
            }
            break;
        case KeyAct::FullScreen:
            toggle_full_screen();
            break;
        case KeyAct::SaveScreen:
            print_screen();
            break;
        case KeyAct::Break:
            quit(255);
    }
}

void event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit(0);
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        case SDL_KEYUP:
            push_codes(alt_key_up(sys.alt_key, e.key.keysym.scancode));
            break;
        case SDL_TEXTINPUT:
            push_codes(alt_key_text(sys.alt_key, e.text.text));
            break;
        case SDL_WINDOWEVENT:
            window_event(e.window);
            break;
        case SDL_MOUSEMOTION:
            pointer_motion(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                pointer_motion(e.button.x, e.button.y);
                pointer_button(e.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEWHEEL:
            pointer_wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            break;
        case SDL_RENDER_TARGETS_RESET:
            sys.video.dirty = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            video_reset(sys.video);
            break;
        default:
            break;
    }
}

// Every event that is waiting, in queue order: the window system's new ones
// are taken once (unless ask is false), then SDL's queue is handled;
// SDL_PollEvent would ask the window system again for every event taken.
void pump(bool ask = true) {
    if (ask) {
        SDL_PumpEvents();
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        event(e);
    }
    push_codes(alt_key_settle(sys.alt_key));
}

SDL_Renderer* make_renderer(SDL_Window* win) {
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
bool shows_nothing() {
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

// Why SDL fell back to a driver that shows nothing: it says only that the
// drivers it tried are not available, so the reason is told from what it
// found and where it looked.
std::string no_display_reason() {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string why = std::string("SDL found no X11 or Wayland display, only its ") +
                      (driver != nullptr ? driver : "offscreen") + " video driver";
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
        why += " (DISPLAY and WAYLAND_DISPLAY are not set)";
    }
    return why;
}

// CUBIC3D_WINDOW: a window instead of the full screen.
bool window_wanted() {
    return setting_or_exit(setting("CUBIC3D_WINDOW"), setting_switch);
}

// CUBIC3D_SCALE: how the picture fills a screen that is no whole multiple of it.
ScaleMode scale_setting() {
    return setting_or_exit(setting("CUBIC3D_SCALE"), setting_scale);
}

}  // namespace

bool same_word(std::string_view value, std::string_view word) {
    if (value.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) {
            return false;
        }
    }
    return true;
}

std::optional<ScaleMode> setting_scale(std::string_view value) {
    if (value.empty() || same_word(value, "fill")) {
        return ScaleMode::Fill;
    }
    if (same_word(value, "integer")) {
        return ScaleMode::Integer;
    }
    return std::nullopt;
}

std::optional<bool> setting_switch(std::string_view value) {
    if (value.empty()) {
        return false;
    }
    for (const std::string_view on : {"1", "yes", "true"}) {
        if (same_word(value, on)) {
            return true;
        }
    }
    for (const std::string_view off : {"0", "no", "false"}) {
        if (same_word(value, off)) {
            return false;
        }
    }
    return std::nullopt;
}

std::int16_t backend_open(int w, int h, bool nonsquare) {
    if (sys.open) {
        backend_close();
    }
    const bool windowed = window_wanted();
    const ScaleMode scale = scale_setting();
    open_failure.clear();
    std::optional<DisplaySearch> search(std::in_place);
    SDL_ClearError();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        open_failure = SDL_GetError();
        return GRNOTDETECTED;
    }
    if (shows_nothing()) {
        open_failure = no_display_reason();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return GRNOTDETECTED;
    }
    int ww = 0;
    int wh = 0;
    default_size(w, h, nonsquare, ww, wh);
    const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE |
                         (windowed ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
    // Full screen is the window manager's to give: on a bare X server SDL
    // takes the window for full screen while it keeps the size and place
    // it was made with. So a full-screen window is made on the whole
    // display at once, and is centred only when it leaves full screen.
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int cw = ww;
    int ch = wh;
    if (SDL_Rect all; !windowed && SDL_GetDisplayBounds(0, &all) == 0) {
        x = all.x;
        y = all.y;
        cw = all.w;
        ch = all.h;
        sys.centre_on_leave = true;
    }
    sys.win = SDL_CreateWindow("cubic3d", x, y, cw, ch, flags);
    if (sys.win != nullptr) {
        sys.ren = make_renderer(sys.win);
    }
    if (sys.ren == nullptr || !video_open(sys.video, sys.ren)) {
        open_failure = SDL_GetError();
        if (sys.ren != nullptr) {
            SDL_DestroyRenderer(sys.ren);
        }
        if (sys.win != nullptr) {
            SDL_DestroyWindow(sys.win);
        }
        sys = SdlSystem{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return GRNOTDETECTED;
    }
    sys.video.scale_mode = scale;
    sys.win_w = ww;
    sys.win_h = wh;
    sys.strip_h = strip_height();
    sys.panel_side = panel_side();
    sys.open = true;
    refresh_period();
    if (!windowed) {
        SDL_ShowCursor(SDL_DISABLE);
    }
    SDL_StartTextInput();
    search.reset();
    sound_open();
    present(sys.video, true);
    sys.video.resumed = Clock::now();
    return GROK;
}

std::string backend_open_failure() {
    return open_failure;
}

void backend_close() {
    if (!sys.open) {
        return;
    }
    sound_close();
    SDL_StopTextInput();
    SDL_ShowCursor(SDL_ENABLE);
    video_close(sys.video);
    SDL_DestroyRenderer(sys.ren);
    SDL_DestroyWindow(sys.win);
    sys = SdlSystem{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void backend_poll() {
    if (!sys.open) {
        return;
    }
    // The drawing polls after every slice, thousands of times a second;
    // asking the window system for events costs a round trip, so it is
    // asked at most once a millisecond. A key still stops the drawing
    // within a millisecond of being pressed.
    const auto now = Clock::now();
    const bool ask = now - sys.pumped >= std::chrono::milliseconds(1);
    if (ask) {
        sys.pumped = now;
    }
    pump(ask);
    fit_strip();
    if (!screen_held()) {
        present(sys.video, false);
    }
}

void backend_present() {
    if (sys.open) {
        fit_strip();
    }
    present(sys.video, true);
}

void backend_wait(std::int32_t ms) {
    if (!sys.open) {
        // No window, so no keys: do not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 10 : std::min(ms, 10)));
        return;
    }
    fit_strip();
    if (!screen_held()) {
        present(sys.video, true);
    }
    // SDL waits in the window system's connection until an event or the
    // time is up; nothing wakes the program in between, once the sound
    // device rests.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        const int rest = sound_rest();
        int left = -1;
        if (ms >= 0) {
            left = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        }
        const bool resting = rest < 0 || (left >= 0 && left <= rest);
        const int wait = resting ? left : rest;
        SDL_Event e;
        if ((wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait)) != 0) {
            event(e);
            pump();
            break;
        }
        if (wait < 0) {
            SDL_Delay(10);  // an error: do not spin
            break;
        }
        if (resting) {
            break;  // the time is up
        }
    }
    sys.video.resumed = Clock::now();
}

std::uint64_t backend_ms() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

void backend_delay(std::uint16_t ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (!sys.open) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    pump();
    fit_strip();
    for (;;) {
        if (!screen_held()) {
            present(sys.video, true);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(left)) == 0) {
            break;  // timed out
        }
        event(e);
        pump();
    }
    // The wait counts whole milliseconds; sleep off what is left of the last one.
    std::this_thread::sleep_until(deadline);
    sys.video.resumed = Clock::now();
}

void backend_tone(std::uint16_t hz) {
    sound_tone(hz);
}

bool backend_offer_text(const std::string&, const std::string&) {
    return false;
}

void backend_share_view(const std::string&) {}

std::int32_t backend_refresh_us() {
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(sys.video.period).count());
}

void backend_bell() {
    sound_bell();
}

std::int32_t backend_time_of_day() {
    return local_time_of_day();
}

void backend_halt() {
    backend_close();
    SDL_Quit();
    std::fflush(stdout);
}
