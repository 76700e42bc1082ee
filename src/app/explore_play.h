// The views of explore mode's play (P, Shift+P): each one drawn off the
// screen, into a canvas of the player's own, and put on the screen only
// when it is whole, so that the screen always holds the last whole view
// (the one S, F12 and the read-out see) and the body is seen changing from
// one whole view to the next; the screens shown are kept (KeptScreens), and
// a play that comes back to one shows it again at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/kept_screens.h"
#include "common/state.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "volume/drawing.h"

// The kept screens' memory: some 100 KB a view of the built-in pictures
// (docs/speed.md, "Playing the fourth dimension"), so a few hundred views.
constexpr std::size_t kKeptScreensBytes = std::size_t{32} << 20;

// A view as explore mode draws it, onto to's canvas: cleared, the caption
// "Bild picture", the grid, the points by the drawing context, the time line
// of the drawing's time. false, and the canvas left part drawn, when stop
// says so after a slice.
bool draw_explore_view(const Picture& pic, int picture, const SweepTarget& to, DrawingContext& ctx,
                       const std::function<bool()>& stop);

// The caption and the grid of a view.
void draw_view_frame(const Canvas& c, const Picture& pic, int picture);

class ExplorePlayer {
  public:
    // For a screen of w x h pixels.
    ExplorePlayer(int w, int h, std::size_t budget = kKeptScreensBytes);

    // view, with the caption's number picture, on the screen, whole: the
    // screen kept for it, or drawn with ctx; at most one view a display
    // refresh (the display shows no more). cover gets its coverage map.
    // false when a key, an event of the pointer's button or a note of the
    // back end's (F12) came first: the screen and cover are as they were.
    bool show(const PictureParams& view, int picture, const Layout& l, DrawingContext& ctx,
              AHIDETYP& cover);
    // The screen as it is, view drawn whole with coverage cover, kept: the
    // view a play starts from, which a play coming back ends at.
    void keep_screen(const PictureParams& view, int picture, const AHIDETYP& cover);

    // Views shown since the start: drawn, and taken from the kept screens.
    int drawn() const { return drawn_; }
    int from_kept() const { return from_kept_; }
    const KeptScreens& kept() const { return kept_; }

  private:
    CanvasImage image_;
    std::unique_ptr<SweepBuffers> maps_ = std::make_unique<SweepBuffers>();
    KeptScreens kept_;
    std::uint64_t shown_ms_ = 0;  // clock_ms when a view was last shown
    bool shown_ = false;
    int drawn_ = 0;
    int from_kept_ = 0;
};
