// Explore mode's loop. Every key is applied to the view at once; a drawing
// in progress is dropped when a key arrives (the slice callback stops it),
// and the keys that came meanwhile are all applied before the next drawing,
// so ten presses of a key are drawn once.
#include "app/explore_mode.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/drawing_settings.h"
#include "app/explore_play.h"
#include "app/proginit.h"
#include "common/consts.h"
#include "common/state.h"
#include "explore/readout.h"
#include "explore/session.h"
#include "explore/share.h"
#include "explore/status.h"
#include "explore/views_file.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/panel.h"
#include "platform/present.h"
#include "platform/screen.h"
#include "platform/strip.h"
#include "render/context.h"
#include "render/julia.h"
#include "render/sweep.h"
#include "stopwatch/timer.h"
#include "volume/hide.h"

namespace {

constexpr std::uint16_t kIdlePollMs = 10;  // the wait for a key or a pointer move

// The mode's state beyond the view: what is on the screen and its coverage,
// and the drawing context. Successive views share most of their samples
// (the moves keep the lattice): the context's first hits and count table
// carry what the views drawn so far found from view to view. The pictures
// are the same without them. The play (P) draws with the same context, and
// keeps the screens it showed.
struct Screen {
    explicit Screen(const DrawingOptions& o) : ctx(o), player(screen_width(), screen_height()) {}
    PictureParams shown;  // the view last drawn, wholly or in part
    std::unique_ptr<SweepBuffers> maps = std::make_unique<SweepBuffers>();
    DrawingContext ctx;
    ExplorePlayer player;
};

// What the Julia panel shows: the sample by the rule of the view it was
// taken in.
struct PanelShows {
    JuliaRule rule;
    JuliaSample sample;
    bool operator==(const PanelShows&) const = default;
};

// The Julia panel of what shows names, drawn with the mode's context and
// shown once whole; false when a key, an event of the pointer's button or
// a move of the pointer away from at stopped it (the panel keeps the image
// before).
bool draw_panel(Screen& s, const PanelShows& shows, const std::optional<PointerAt>& at) {
    const int side = panel_side();
    PanelImage image(side, side);
    const JuliaStats st = draw_julia(
        shows.rule, shows.sample, julia_region_default(shows.rule.bits), image, s.ctx, [&](int) {
            // KEYPRESSED also lets the back end take the pointer's moves.
            return !KEYPRESSED() && !pointer_event_waiting() && pointer_at() == at;
        });
    if (st.whole) {
        panel_show(std::move(image));
    }
    return st.whole;
}

// The sample whose point is on the screen under the pointer: it must have
// been drawn already (a dropped drawing leaves part of the cube undrawn).
std::optional<PointSample> shown_sample(const Screen& s, const Layout& l) {
    const std::optional<PointerAt> at = pointer_at();
    if (!at) {
        return std::nullopt;
    }
    const int VX = at->x - l.VX0;
    const int VY = at->y - l.VY0;
    if (VX < 0 || VX >= 2 * PMAX || VY < -kAhideRow0 || VY >= kAhideRows - kAhideRow0 ||
        !HIDDEN(s.maps->AHIDE, narrow16(VX), narrow16(VY))) {
        return std::nullopt;
    }
    return sample_at(s.shown, l, at->x, at->y);
}

// The sample under the pointer in view v, drawn or not: what the wheel
// zooms about.
std::optional<SampleIndex> wheel_sample(const PictureParams& v, const Layout& l) {
    const std::optional<PointerAt> at = pointer_at();
    if (!at) {
        return std::nullopt;
    }
    const std::optional<PointSample> s = sample_at(v, l, at->x, at->y);
    if (!s) {
        return std::nullopt;
    }
    return s->at;
}

// The comment of a saved view: when, and from which picture.
std::string saved_comment(const Explore& e) {
    const std::time_t now = std::time(nullptr);
    char when[32] = "";
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr) {
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    }
    const std::string from =
        once_state.pictures.empty() ? "the built-in pictures" : "a picture file";
    return std::string("view saved ") + when + " from Bild " + std::to_string(e.picture) + " of " +
           from;
}

// S: the view appended to the views file, or, where the user cannot reach
// the program's files (the browser page), offered as a download of a
// picture file that holds it. The message for the strip.
std::string save(const Explore& e) {
    const std::string comment = saved_comment(e);
    const std::string name(kViewsFile);
    const ViewsText alone = views_text_with("", name, e.view, comment);
    if (alone.error.empty() && offer_text(name, alone.text)) {
        return "offered as a download: " + name;
    }
    return save_view(name, e.view, comment);
}

// The view drawn as the picture cycle draws a picture: the screen cleared,
// the caption, the grid, the points and the time line. false when a key
// stopped it.
bool draw_view(Explore& e, Screen& s, const Layout& l) {
    s.shown = e.view;
    const Picture pic = make_picture(e.view, l);
    const Canvas screen = screen_canvas();
    canvas_clear(screen);
    draw_view_frame(screen, pic, e.picture);
    TIMER(TimerMode::Start);
    bool stopped = false;
    // The screen shows the view once it is whole when that takes at most a
    // display refresh, and as it grows when it takes longer; a drawing
    // dropped within its first refresh is never shown.
    screen_hold(true);
    const auto start = std::chrono::steady_clock::now();
    const auto refresh = std::chrono::microseconds(display_refresh_us());
    draw_picture(pic, s.maps->on(screen), s.ctx, [&](const SliceReport&) {
        if (screen_held() && std::chrono::steady_clock::now() - start > refresh) {
            screen_hold(false);
        }
        // KEYPRESSED also lets the back end show the progress.
        stopped = KEYPRESSED() || pointer_event_waiting();
        return stopped ? SliceNext::Stop : SliceNext::Go;
    });
    if (!stopped) {
        TIMER(TimerMode::StopAndShow);
        screen_hold(false);
    }
    return !stopped;
}

// Every key and event of the pointer's button that is waiting, applied in
// order, the keys first; true when the view changed.
bool take_keys(Explore& e, const Layout& l) {
    bool changed = false;
    while (!e.ended && KEYPRESSED()) {
        ExploreKeyCode code{false, READKEY()};
        if (code.code == 0) {
            code = {true, READKEY()};
        }
        const ExploreStep step = explore_step(e, code, wheel_sample(e.view, l), l.PLEN);
        if (step.bell) {
            bell();
        }
        if (step.save) {
            e.message = save(e);
            if (e.message.rfind("not saved", 0) == 0) {
                bell();
            }
        }
        changed = changed || step.redraw;
    }
    while (!e.ended && pointer_event_waiting()) {
        const ExploreStep step = explore_pointer(e, *pointer_event(), l);
        if (step.bell) {
            bell();
        }
        changed = changed || step.redraw;
    }
    return changed;
}

// One view of the play (a step of the fixed parameter) on the screen,
// whole, or the play's end at the edge of what can be drawn; true when a
// view was shown. The screen is whole before and after: the play draws off
// the screen.
bool play_step(Explore& e, Screen& s, const Layout& l) {
    if (!e.play->moved) {
        // Where the play began, for a play back to it.
        s.player.keep_screen(e.view, e.picture, s.maps->AHIDE);
    }
    const ViewChange next = explore_play_next(e, l.PLEN);
    if (!next.refused.empty()) {
        bell();
        return false;
    }
    if (!s.player.show(next.view, e.picture, l, s.ctx, s.maps->AHIDE)) {
        return false;
    }
    explore_play_shown(e, next.view);
    s.shown = e.view;
    share_view(view_address(e.view, e.picture));
    return true;
}

// The strip, the pointer's input and no note left from before.
void explore_begin() {
    strip_set(std::vector<std::string>(kStatusLines));
    pointer_input(true);
    strip_take_note();
}

// The keys and drawings from picture number picture, or view, on the open
// screen, until Esc.
void explore_run(int picture, const std::optional<ExploreView>& view,
                 const DrawingOptions& drawing) {
    const Layout l = once_state.layout;
    const std::span<const PictureParams> pictures = picture_list();
    const int first = picture >= 1 && picture <= std::ssize(pictures) ? picture : 1;
    Explore e = view
                    ? explore_start(view->view, view->picture, pictures)
                    : explore_start(pictures[static_cast<std::size_t>(first - 1)], first, pictures);
    Screen s(drawing);
    tell_missing_table(drawing, s.ctx);
    bool draw = true;
    bool whole = false;  // the view on the screen is drawn whole
    // The pointer and its read-out, looked up again only when either the
    // pointer or the screen changed: at a high iteration limit one look
    // takes many orbit steps, and the wait for a key must cost nothing.
    std::optional<PointerAt> pointer;
    std::optional<PointSample> readout;
    // The Julia panel's sample: the last one under the pointer, kept while
    // the pointer is over no point, and what the panel shows of it.
    std::optional<PointSample> held;
    PanelShows shown;
    bool shows = false;  // the panel shows shown
    const auto look = [&] {
        readout = shown_sample(s, l);
        if (readout) {
            held = readout;
        } else if (held) {
            held = recount(*held, e.view);
        }
    };
    const auto status = [&] { strip_set(status_lines(e, e.julia && !readout ? held : readout)); };
    while (!e.ended) {
        if (draw) {
            share_view(view_address(e.view, e.picture));
            readout.reset();
            // The panel's sample at the new view's width before the strip
            // counts it.
            if (held) {
                held = recount(*held, e.view);
            }
            status();
            whole = draw_view(e, s, l);
            draw = false;
            pointer = pointer_at();
            look();
        }
        // A key that stopped the drawing but left the view as it was (H, S,
        // a refused move) has the view drawn again.
        if (take_keys(e, l) || !whole) {
            draw = true;
            continue;
        }
        if (e.play) {
            // What plays, while its next view is drawn.
            status();
            if (play_step(e, s, l)) {
                pointer = pointer_at();
                look();
            }
        }
        if (pointer_at() != pointer) {
            pointer = pointer_at();
            look();
        }
        if (e.julia != panel_is_open()) {
            panel_open(e.julia);
            shows = false;
        }
        // The panel follows the sample under the pointer; a drawing of it
        // that a key or a move stopped is drawn again for what came.
        if (e.julia && held) {
            const PanelShows want{julia_rule(e.view), julia_sample_of(*held)};
            if (!shows || want != shown) {
                status();
                if (!draw_panel(s, want, pointer)) {
                    continue;
                }
                shown = want;
                shows = true;
            }
        }
        // What the back end's own keys did (F12).
        if (std::optional<std::string> note = strip_take_note()) {
            explore_note(e, std::move(*note));
        }
        status();
        // While a play goes on, the next view is drawn at once.
        if (!e.ended && !e.play) {
            DELAY(kIdlePollMs);
        }
    }
}

}  // namespace

int explore_main(const DrawingSettings& settings, int picture,
                 const std::optional<ExploreView>& view) {
    const DrawingOptions drawing = explore_drawing(settings);
    // The strip's lines before start-up, so that the window has room for it.
    explore_begin();
    PROGINIT();
    explore_run(picture, view, drawing);
    PROGEXIT();
    return 0;
}

void explore_from_cycle(const DrawingSettings& settings, int picture) {
    const DrawingOptions drawing = explore_drawing(settings);
    explore_begin();
    explore_run(picture, std::nullopt, drawing);
    pointer_input(false);
    panel_open(false);
    strip_set({});
    share_view("");
}
