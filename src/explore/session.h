// What explore mode carries from key to key: the view, the views before it
// for Backspace and Home, the status line's message and the help switch;
// and the pure step from one key to the next.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/state.h"
#include "explore/keys.h"
#include "explore/view.h"
#include "platform/strip.h"

// A drag of the pointer in progress: the view moves with the pointer along
// the two axes of the face where it began, from the view it began on.
struct ExploreDrag {
    PictureParams from;
    CubeFace face = CubeFace::Top;
    PointerAt start;
    bool moved = false;    // beyond a click's slack: a drag, not a click
    bool refused = false;  // the bell rang for this drag already
};

// A play of the fixed parameter (view_axes): one sample step a view, up
// (sign +1) or down, each view shown when it is whole. The view of the
// mode stays the one on the screen; the play's next view becomes it only
// once it is shown.
struct ExplorePlay {
    int sign = +1;
    bool moved = false;  // a view of the play was shown: the play is one move for Backspace
};

// The views before that Backspace goes back to, at most; beyond them the
// oldest go, all but the first view, where Home goes.
constexpr std::size_t kExploreHistoryMax = 4096;

struct Explore {
    PictureParams view;
    std::vector<PictureParams> before;  // the views before, the oldest first
    int picture = 1;                    // the picture of the caption, 1 ... pictures there are
    std::span<const PictureParams> pictures;  // what N and Shift+N step through
    std::string message;                      // the status line's last message
    std::optional<ExploreDrag> drag;          // the pointer's button is down
    std::optional<ExplorePlay> play;          // P or Shift+P plays
    int help = 0;                             // the page of the key help shown, from 1; 0: none
    // The Julia panel beside the picture: the filled Julia set of the
    // sample under the pointer (volume/julia.h).
    bool julia = false;
    bool ended = false;
};

// Explore mode started at picture number picture, whose parameters are
// start, with the pictures N steps through (none: N is refused).
Explore explore_start(const PictureParams& start, int picture,
                      std::span<const PictureParams> pictures = {});

// What a key asks of the mode beyond the new state.
struct ExploreStep {
    bool bell = false;    // refused or unknown: ring the bell
    bool save = false;    // append the view to the views file
    bool redraw = false;  // the view changed
};

// How far the pointer may move between press and release and still click
// (framebuffer pixels).
constexpr int kClickSlack = 2;

// One event of the pointer's button on layout l: a click (press and release
// within kClickSlack) centres the view on the sample under the pointer
// (centre_view); a drag moves it with the pointer (face_shift), drawn as it
// goes, and counts as one move for Backspace; a cancelled press is no click.
// A press stops a play.
ExploreStep explore_pointer(Explore& e, const PointerEvent& ev, const Layout& l);

// The view a play shows next: the fixed parameter one sample step on in
// the play's direction. At the edge of what can be drawn the play ends
// there instead: the refusal is returned, and the message says where the
// play stopped and why.
ViewChange explore_play_next(Explore& e, std::int16_t PLEN);
// The play's next view v is on the screen, whole: it is the view now, and
// the message says what plays ("Im b playing forward: 0.3125").
void explore_play_shown(Explore& e, const PictureParams& v);

// What a key of the back end's own did (F12: "screen saved to
// cubic3d-0001.png"): the message, and, as any key does, the play's stop.
void explore_note(Explore& e, std::string note);

// One key: e changes as the key says, and the message says what it did (a
// refused move leaves the view and sets the reason as message). pointer is
// the sample under the pointer, for the wheel; PLEN the samples a side of
// the screen. H shows the key help a page at a time, and any other key
// hides it; a key during a drag ends the drag where it is. Any key stops a
// play: P, Shift+P and a key explore does not know only stop it, every
// other key then does what it does to the view on the screen.
ExploreStep explore_step(Explore& e, ExploreKeyCode key, const std::optional<SampleIndex>& pointer,
                         std::int16_t PLEN);
