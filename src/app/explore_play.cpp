#include "app/explore_play.h"

#include <algorithm>

#include "common/check.h"
#include "common/consts.h"
#include "common/numstr.h"
#include "common/pstr.h"
#include "platform/console.h"
#include "platform/present.h"
#include "platform/strip.h"
#include "render/axis.h"
#include "render/sweep.h"
#include "stopwatch/timer.h"

void draw_view_frame(const Canvas& c, const Picture& pic, int picture) {
    canvas_text(c, COLAXIS, 0, 0, str_cat("Bild ", NUMSTR(narrow16(picture), 1, 0)));
    axis_draw(pic, c);
}

bool draw_explore_view(const Picture& pic, int picture, const SweepTarget& to, DrawingContext& ctx,
                       const std::function<bool()>& stop) {
    canvas_clear(to.canvas);
    draw_view_frame(to.canvas, pic, picture);
    TIMER(TimerMode::Start);
    bool stopped = false;
    draw_picture(pic, to, ctx, [&](const SliceReport&) {
        stopped = stop();
        return stopped ? SliceNext::Stop : SliceNext::Go;
    });
    if (!stopped) {
        time_line(to.canvas, COLAXIS, timer_elapsed());
    }
    return !stopped;
}

ExplorePlayer::ExplorePlayer(int w, int h, std::size_t budget) : image_(w, h), kept_(budget) {}

bool ExplorePlayer::show(const PictureParams& view, int picture, const Layout& l,
                         DrawingContext& ctx, AHIDETYP& cover) {
    const Canvas screen = screen_canvas();
    C3_ASSERT(screen.w == image_.w && screen.h == image_.h,
              "the player's canvas is the screen's size");
    // A key, the pointer's button or a key of the back end's own (F12,
    // which saves the screen as it is) stops the play at the view on the
    // screen.
    const auto stop = [] {
        return KEYPRESSED() || pointer_event_waiting() || strip_note_waiting();
    };
    if (kept_.find(view, picture, image_.pix, maps_->AHIDE)) {
        ++from_kept_;
    } else {
        // KEYPRESSED also lets the back end show what it has to: the screen
        // is not drawn on meanwhile, so it keeps the view before.
        if (!draw_explore_view(make_picture(view, l), picture, maps_->on(image_.canvas()), ctx,
                               stop)) {
            return false;
        }
        kept_.keep(view, picture, image_.pix, maps_->AHIDE);
        ++drawn_;
    }
    // No sooner than a display refresh after the view before: the display
    // would show no more, and a play over kept screens would rush past. A
    // key cuts the wait short, and the view, kept, waits for the next play.
    if (shown_) {
        const std::uint64_t refresh_ms =
            (static_cast<std::uint64_t>(std::max(0, display_refresh_us())) + 999) / 1000;
        key_wait_until(shown_ms_ + refresh_ms);
    }
    if (stop()) {
        return false;
    }
    std::copy(image_.pix.begin(), image_.pix.end(), screen.pix);
    canvas_touch(screen);
    cover = maps_->AHIDE;
    screen_show();
    shown_ms_ = clock_ms();
    shown_ = true;
    return true;
}

void ExplorePlayer::keep_screen(const PictureParams& view, int picture, const AHIDETYP& cover) {
    const Canvas screen = screen_canvas();
    C3_ASSERT(screen.w == image_.w && screen.h == image_.h,
              "the player's canvas is the screen's size");
    kept_.keep(
        view, picture,
        {screen.pix, static_cast<std::size_t>(screen.w) * static_cast<std::size_t>(screen.h)},
        cover);
}
