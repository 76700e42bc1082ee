#include "explore/session.h"

Explore explore_start(const PictureParams& start, int picture) {
    Explore e;
    e.view = start;
    e.picture = picture;
    return e;
}

namespace {

// The view of a change, kept with the one before it, or the refusal.
ExploreStep take(Explore& e, const ViewChange& c) {
    if (!c.refused.empty()) {
        e.message = c.refused;
        return {.bell = true};
    }
    if (c.view == e.view) {
        return {};
    }
    e.before.push_back(e.view);
    e.view = c.view;
    return {.redraw = true};
}

}  // namespace

ExploreStep explore_step(Explore& e, ExploreKeyCode code, const std::optional<SampleIndex>& pointer,
                         std::int16_t PLEN) {
    const std::optional<ExploreKey> key = explore_key(code);
    if (!key) {
        return {.bell = true};
    }
    e.message.clear();
    const bool up = key->sign > 0;
    switch (key->act) {
        case ExploreAct::Move:
            return take(e, move_view(e.view, key->axis, key->sign, key->fine, PLEN));
        case ExploreAct::Zoom:
            return take(e, zoom_view(e.view, up, PLEN));
        case ExploreAct::Wheel:
            // Off the picture the wheel zooms about the centre, as + and - do.
            return take(e, pointer ? zoom_view_about(e.view, up, *pointer, PLEN)
                                   : zoom_view(e.view, up, PLEN));
        case ExploreAct::Iterations:
            return take(e, iterations_view(e.view, up));
        case ExploreAct::ColourStep:
            return take(e, colour_step_view(e.view, up));
        case ExploreAct::Filled:
            return take(e, {filled_view(e.view), {}});
        case ExploreAct::Orbit:
            return take(e, {orbit_view(e.view), {}});
        case ExploreAct::Back:
            if (e.before.empty()) {
                e.message = "no view before this one";
                return {.bell = true};
            }
            e.view = e.before.back();
            e.before.pop_back();
            return {.redraw = true};
        case ExploreAct::Home:
            if (e.before.empty()) {
                return {};
            }
            // Home is a move like any other: Backspace comes back from it.
            return take(e, {e.before.front(), {}});
        case ExploreAct::Save:
            return {.save = true};
        case ExploreAct::Help:
            e.help = !e.help;
            return {};
        case ExploreAct::End:
            e.ended = true;
            return {};
    }
    return {.bell = true};
}
