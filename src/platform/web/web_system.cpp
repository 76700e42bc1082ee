// The web back end: the program in a browser page, compiled to WebAssembly.
// The framebuffer is shown on the page's canvas, keys come from the page's
// keydown events, sound from Web Audio.
//
// The program waits the way it does on the desktop, in READKEY and DELAY,
// and polls the keyboard after every slice of a drawing; a page must give
// the browser its event loop back for keys to arrive and for the canvas to
// be shown. So every wait suspends the program (Asyncify) until an event or
// the end of the delay, and a drawing gives way to the browser once a
// display frame, so that its progress shows and a key can stop it. The
// event handlers run while the program is suspended: they put keys into the
// key queue and wake it; what ends the program (Ctrl+Break) is done by the
// program itself when it resumes.
//
// The screen's opening and every tone are marked in the browser's
// performance timeline: the end-of-picture beep follows every drawing, so
// the developer tools (and the page's test) see how long a picture took.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/core.h"
#include "platform/graph.h"
#include "platform/i_backend.h"
#include "platform/panel.h"
#include "platform/present.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/shown.h"
#include "platform/strip.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"

namespace {

using Clock = std::chrono::steady_clock;

// A drawing gives way to the browser at most once a display frame, and so
// rarely that showing its progress (the page's drawing of it included) takes
// at most a twentieth of its time (redraw_due).
constexpr auto kFramePeriod = std::chrono::milliseconds(16);

// The page while the screen is open.
struct PageState {
    bool open = false;
    std::vector<std::uint32_t> rgba;        // the frame in the canvas's colours
    std::uint64_t version = 0;              // screen_version of the frame shown last
    bool shown = false;                     // a frame has been shown
    int out_w = 0, out_h = 0;               // the canvas's pixels when it was shown
    ShownRect dst;                          // where the frame went on the canvas
    std::uint64_t strip_version = 0;        // strip_version of the status shown last
    std::uint64_t panel_version = 0;        // panel_version of the panel shown last
    std::vector<std::uint32_t> panel_rgba;  // the panel in the canvas's colours
    Clock::time_point gave_way{};           // the program last came back from the browser
    // What giving way costs a drawing (backend_poll).
    Clock::duration show_cost = std::chrono::milliseconds(1);
    bool quit = false;  // Ctrl+Break: end when the program resumes
};

// Fingers on the canvas while explore mode takes them: one taps or drags
// as the mouse's button does, two pinch to zoom.
struct TouchState {
    bool pressed = false;  // one finger down, the pointer's button pressed
    bool pinched = false;  // two fingers came: nothing more until all are up
    double distance = 0;   // between the two fingers at the last zoom step
};

// The page for as long as the program runs.
struct SessionState {
    int saves = 0;  // downloads offered so far
};

PageState page;
SessionState session;
TouchState touch;

// Fingers spread (or brought together) by this much zoom in (or out) once.
constexpr double kPinchStep = 1.5;

// Show the framebuffer if it or the canvas's size changed.
void show() {
    if (!page.open) {
        return;
    }
    int ow = 0;
    int oh = 0;
    page_output_size(ow, oh);
    if (strip_version() != page.strip_version) {
        std::string text;
        for (const std::string& line : strip_lines()) {
            text += line + "\n";
        }
        page_status(strip_lines().empty() ? std::string() : text);
        page.strip_version = strip_version();
    }
    const std::uint64_t version = screen_version();
    if (page.shown && version == page.version && ow == page.out_w && oh == page.out_h &&
        panel_version() == page.panel_version) {
        return;
    }
    const int w = screen_width();
    const int h = screen_height();
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        const Rgb c = screen_colour(i);
        // RGBA in memory order, as the canvas takes its pixels.
        colours[i] = 0xFF000000u | (std::uint32_t{colour_8bit(c.b)} << 16) |
                     (std::uint32_t{colour_8bit(c.g)} << 8) | colour_8bit(c.r);
    }
    const std::size_t n = static_cast<std::size_t>(std::max(0, w)) * std::max(0, h);
    page.rgba.resize(n);
    const std::uint8_t* pix = screen_pixels();
    for (std::size_t i = 0; i < n; ++i) {
        page.rgba[i] = colours[pix[i] & 15];
    }
    // The picture, and explore mode's Julia panel beside it; the strip is
    // the page's text below the canvas.
    int sw = 0;
    int sh = 0;
    shown_size(std::max(1, w), std::max(1, h), screen_nonsquare(), sw, sh);
    const int side = panel_side();
    const ShownAreas areas = plan_areas(sw, sh, 0, side, ow, oh);
    ShownPlan plan = plan_shown(w, h, screen_nonsquare(), areas.picture.w, areas.picture.h);
    plan.dst.x += areas.picture.x;
    plan.dst.y += areas.picture.y;
    page_show(page.rgba.data(), w, h, plan);
    if (side > 0) {
        const PanelImage& p = panel_image();
        const int square = std::min(areas.panel.w, areas.panel.h);
        const ShownRect to{areas.panel.x + (areas.panel.w - square) / 2,
                           areas.panel.y + (areas.panel.h - square) / 2, square, square};
        std::uint32_t panel_colours[kPanelColours];
        for (int i = 0; i < kPanelColours; ++i) {
            const Rgb c = panel_colour(i);
            panel_colours[i] = 0xFF000000u | (std::uint32_t{colour_8bit(c.b)} << 16) |
                               (std::uint32_t{colour_8bit(c.g)} << 8) | colour_8bit(c.r);
        }
        page.panel_rgba.resize(p.pix.size());
        for (std::size_t i = 0; i < p.pix.size(); ++i) {
            page.panel_rgba[i] = p.pix[i] < kPanelColours ? panel_colours[p.pix[i]] : 0xFF000000u;
        }
        page_panel(page.panel_rgba.data(), p.w, p.h, to);
    }
    page.panel_version = panel_version();
    page.dst = plan.dst;
    page.version = version;
    page.shown = true;
    page.out_w = ow;
    page.out_h = oh;
}

// Ctrl+Break ends the program from whatever it is doing; graphics are left
// first.
[[noreturn]] void quit(int code) {
    backend_close();
    halt(code);
}

// Back from the browser: what the event handlers left for the program.
void resumed() {
    page.gave_way = Clock::now();
    if (page.quit) {
        quit(255);
    }
}

void save_screen() {
    const int w = screen_width();
    const int h = screen_height();
    std::uint8_t rgb[48];
    for (int i = 0; i < 16; ++i) {
        const Rgb c = screen_colour(i);
        rgb[3 * i] = colour_8bit(c.r);
        rgb[3 * i + 1] = colour_8bit(c.g);
        rgb[3 * i + 2] = colour_8bit(c.b);
    }
    // Named like the desktop's files; the browser keeps a name that is in
    // its downloads already from being overwritten.
    const std::string name = numbered_name(kScreenPrefix, static_cast<unsigned>(session.saves + 1));
    if (w > 0 && h > 0 && page_save_png(name, screen_pixels(), w, h, rgb)) {
        ++session.saves;
        strip_note("screen offered as a download: " + name);
    } else {
        backend_bell();
        std::fprintf(stderr, "cubic3d: cannot save the screen: this browser cannot make a PNG\n");
        strip_note("screen not saved: this browser cannot make a PNG");
    }
}

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* e, void*) {
    page_sound_start();
    WebKeyEvent ev;
    ev.key = e->key;
    ev.ctrl = e->ctrlKey != 0;
    ev.alt = e->altKey != 0;
    ev.meta = e->metaKey != 0;
    ev.shift = e->shiftKey != 0;
    ev.repeat = e->repeat != 0;
    const WebKey k = web_key_down(ev);
    switch (k.act) {
        case KeyAct::Codes:
            for (int i = 0; i < k.n; ++i) {
                key_push(k.code[i]);
            }
            break;
        case KeyAct::FullScreen:
            page_toggle_full_screen();
            break;
        case KeyAct::SaveScreen:
            save_screen();
            break;
        case KeyAct::Break:
            page.quit = true;
            break;
    }
    page_wake();
    return k.browser_too ? EM_FALSE : EM_TRUE;
}

// A double click toggles full screen, but not where clicks and drags move
// the view (explore mode).
EM_BOOL on_double_click(int, const EmscriptenMouseEvent*, void*) {
    page_sound_start();
    if (!pointer_input_on()) {
        page_toggle_full_screen();
    }
    return EM_TRUE;
}

// The pointer over the canvas, in CSS pixels from its top left, as a pixel
// of the framebuffer (nothing outside the picture).
std::optional<PointerAt> frame_pixel(double x, double y) {
    double cw = 0;
    double ch = 0;
    emscripten_get_element_css_size("#canvas", &cw, &ch);
    const ShownRect& r = page.dst;
    if (cw <= 0 || ch <= 0 || r.w <= 0 || r.h <= 0) {
        return std::nullopt;
    }
    const double px = x * page.out_w / cw - r.x;
    const double py = y * page.out_h / ch - r.y;
    if (px < 0 || py < 0 || px >= r.w || py >= r.h) {
        return std::nullopt;
    }
    return PointerAt{static_cast<int>(px * screen_width() / r.w),
                     static_cast<int>(py * screen_height() / r.h)};
}

EM_BOOL on_mouse_move(int, const EmscriptenMouseEvent* e, void*) {
    pointer_moved(frame_pixel(e->targetX, e->targetY));
    page_wake();
    return EM_FALSE;
}

// The left button, pressed on the canvas; let go anywhere on the page.
EM_BOOL on_mouse_button(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0) {
        return EM_FALSE;
    }
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (down) {
        page_sound_start();
        pointer_moved(frame_pixel(e->targetX, e->targetY));
    }
    pointer_button(down);
    page_wake();
    return EM_FALSE;
}

EM_BOOL on_mouse_leave(int, const EmscriptenMouseEvent*, void*) {
    pointer_moved(std::nullopt);
    page_wake();
    return EM_FALSE;
}

EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void*) {
    pointer_moved(frame_pixel(e->mouse.targetX, e->mouse.targetY));
    if (e->deltaY != 0) {
        pointer_wheel(e->deltaY < 0 ? 1 : -1);
        page_wake();
    }
    // The page does not scroll.
    return EM_TRUE;
}

// The fingers still on the page: on an end, those the event did not change.
int fingers(int type, const EmscriptenTouchEvent* e, const EmscriptenTouchPoint* on[2]) {
    const bool ending = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    int n = 0;
    for (int i = 0; i < e->numTouches; ++i) {
        if (!ending || e->touches[i].isChanged == 0) {
            if (n < 2) {
                on[n] = &e->touches[i];
            }
            ++n;
        }
    }
    return n;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!pointer_input_on()) {
        // The picture cycle leaves touches to the browser.
        touch = TouchState{};
        return EM_FALSE;
    }
    page_sound_start();
    const EmscriptenTouchPoint* on[2] = {nullptr, nullptr};
    const int n = fingers(type, e, on);
    if (n == 0) {
        if (touch.pressed) {
            // Up where the finger last was.
            pointer_button(false);
        }
        touch = TouchState{};
    } else if (n >= 2) {
        if (!touch.pinched) {
            pointer_cancel();
            touch.pressed = false;
            touch.pinched = true;
            touch.distance = 0;
        }
        const double dx = static_cast<double>(on[1]->targetX - on[0]->targetX);
        const double dy = static_cast<double>(on[1]->targetY - on[0]->targetY);
        const double d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
        if (touch.distance == 0) {
            touch.distance = d;
        } else if (d >= touch.distance * kPinchStep || d * kPinchStep <= touch.distance) {
            // About the point between the fingers.
            pointer_moved(frame_pixel((on[0]->targetX + on[1]->targetX) / 2.0,
                                      (on[0]->targetY + on[1]->targetY) / 2.0));
            pointer_wheel(d > touch.distance ? 1 : -1);
            touch.distance = d;
        }
    } else if (!touch.pinched) {
        pointer_moved(
            frame_pixel(static_cast<double>(on[0]->targetX), static_cast<double>(on[0]->targetY)));
        if (!touch.pressed && type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            pointer_button(true);
            touch.pressed = true;
        }
    }
    page_wake();
    // No scrolling, no zooming of the page, no mouse events made up from it.
    return EM_TRUE;
}

void listen(bool on) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                    on ? on_key_down : nullptr);
    emscripten_set_dblclick_callback("#canvas", nullptr, EM_FALSE, on ? on_double_click : nullptr);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_FALSE, on ? on_mouse_move : nullptr);
    emscripten_set_mouseleave_callback("#canvas", nullptr, EM_FALSE, on ? on_mouse_leave : nullptr);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_FALSE, on ? on_mouse_button : nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                    on ? on_mouse_button : nullptr);
    emscripten_set_wheel_callback("#canvas", nullptr, EM_FALSE, on ? on_wheel : nullptr);
    emscripten_set_touchstart_callback("#canvas", nullptr, EM_FALSE, on ? on_touch : nullptr);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_FALSE, on ? on_touch : nullptr);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_FALSE, on ? on_touch : nullptr);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, on ? on_touch : nullptr);
}

}  // namespace

std::int16_t backend_open(int w, int h, bool) {
    if (page.open) {
        backend_close();
    }
    if (!page_open(w, h)) {
        return GRNOTDETECTED;
    }
    page.open = true;
    page_mark("cubic3d screen open");
    listen(true);
    show();
    page.gave_way = Clock::now();
    return GROK;
}

std::string backend_open_failure() {
    return {};
}

void backend_close() {
    if (!page.open) {
        return;
    }
    listen(false);
    page_close();
    page = PageState{};
}

void backend_poll() {
    if (!page.open) {
        return;
    }
    const auto now = Clock::now();
    if (!redraw_due(page.gave_way, kFramePeriod, page.show_cost, now)) {
        return;
    }
    if (!screen_held()) {
        show();
    }
    page_yield();
    resumed();
    // What showing costs, the browser's own drawing of the page included,
    // averaged over the last few times: a single slow one (the page's
    // first frame) does not hold the progress back for long.
    page.show_cost = (3 * page.show_cost + (page.gave_way - now)) / 4;
}

void backend_wait(std::int32_t ms) {
    if (!page.open) {
        // No page, so no keys: do not spin.
        page_sleep(ms < 0 ? 10 : std::min(ms, 10));
        return;
    }
    if (!screen_held()) {
        show();
    }
    page_sleep(ms);
    resumed();
}

// The canvas takes the frame now; the browser paints it when the program
// next gives way.
void backend_present() {
    show();
}

std::uint64_t backend_ms() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

void backend_delay(std::uint16_t ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (!screen_held()) {
            show();
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        page_sleep(static_cast<int>(left));
        if (page.open) {
            resumed();
        }
    }
}

void backend_tone(std::uint16_t hz) {
    if (hz != 0) {
        page_mark("cubic3d tone");
    }
    page_tone(hz);
}

void backend_bell() {
    page_bell();
}

bool backend_offer_text(const std::string& name, const std::string& text) {
    page_offer_text(name, text);
    return true;
}

void backend_share_view(const std::string& address) {
    page_share_view(address);
}

std::int32_t backend_refresh_us() {
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(kFramePeriod).count());
}

std::int32_t backend_time_of_day() {
    return local_time_of_day();
}

void backend_halt() {
    backend_close();
    std::fflush(stdout);
}
