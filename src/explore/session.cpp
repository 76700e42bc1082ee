#include "explore/session.h"

Explore explore_start(const PictureParams& start, int picture,
                      std::span<const PictureParams> pictures) {
    Explore e;
    e.view = start;
    e.picture = picture;
    e.pictures = pictures;
    return e;
}

namespace {

// The view of a change, kept with the one before it, or the refusal; said
// is the message for a change.
ExploreStep take(Explore& e, const ViewChange& c, const std::string& said) {
    if (!c.refused.empty()) {
        e.message = c.refused;
        return {.bell = true};
    }
    e.message = said;
    if (c.view == e.view) {
        return {};
    }
    e.before.push_back(e.view);
    e.view = c.view;
    return {.redraw = true};
}

std::string signed_units(std::int32_t units) {
    return (units >= 0 ? "+" : "") + unit_text(units);
}

std::string edge_text(const PictureParams& v) {
    return "edge " + unit_text(units_of(v.LEN_R));
}

ExploreStep move(Explore& e, const ExploreKey& key, std::int16_t PLEN) {
    const ViewChange c = move_view(e.view, key.axis, key.sign, key.fine, PLEN);
    const std::int32_t by = begin_units(c.view, key.axis) - begin_units(e.view, key.axis);
    return take(e, c, std::string(axis_name(key.axis)) + " " + signed_units(by));
}

ExploreStep zoom(Explore& e, bool in, const std::optional<SampleIndex>& about, std::int16_t PLEN) {
    const ViewChange c =
        about ? zoom_view_about(e.view, in, *about, PLEN) : zoom_view(e.view, in, PLEN);
    return take(e, c,
                std::string(in ? "zoom in" : "zoom out") + (about ? " at the pointer: " : ": ") +
                    edge_text(c.view));
}

ExploreStep iterations(Explore& e, bool up) {
    const ViewChange c = iterations_view(e.view, up);
    std::string said = "iteration limit " + std::to_string(c.view.ITERMAX);
    if (c.view.ITERMIN != e.view.ITERMIN) {
        said += ", lowest plotted count " + std::to_string(c.view.ITERMIN);
    }
    return take(e, c, said);
}

// N and Shift+N: the next or the previous picture of the list, from its
// own start, as the picture cycle shows it.
ExploreStep picture(Explore& e, int sign) {
    const int count = static_cast<int>(e.pictures.size());
    if (count == 0) {
        e.message = "refused: no pictures to step through";
        return {.bell = true};
    }
    const int n = (e.picture - 1 + sign + count) % count + 1;
    Explore next = explore_start(e.pictures[static_cast<std::size_t>(n - 1)], n, e.pictures);
    next.message = "Bild " + std::to_string(n) + " of " + std::to_string(count);
    e = std::move(next);
    return {.redraw = true};
}

}  // namespace

ExploreStep explore_step(Explore& e, ExploreKeyCode code, const std::optional<SampleIndex>& pointer,
                         std::int16_t PLEN) {
    const std::optional<ExploreKey> key = explore_key(code);
    const bool help = e.help;
    e.help = false;
    if (!key) {
        e.message = "not a key of explore mode: H shows the keys";
        return {.bell = true};
    }
    const bool up = key->sign > 0;
    switch (key->act) {
        case ExploreAct::Move:
            return move(e, *key, PLEN);
        case ExploreAct::Zoom:
            return zoom(e, up, std::nullopt, PLEN);
        case ExploreAct::Wheel:
            // Off the picture the wheel zooms about the centre, as + and - do.
            return zoom(e, up, pointer, PLEN);
        case ExploreAct::Iterations:
            return iterations(e, up);
        case ExploreAct::Lowest: {
            const ViewChange c = lowest_view(e.view, up);
            return take(e, c, "lowest plotted count " + std::to_string(c.view.ITERMIN));
        }
        case ExploreAct::ColourStep: {
            const ViewChange c = colour_step_view(e.view, up);
            return take(e, c, "colour step " + std::to_string(c.view.COLSTEP));
        }
        case ExploreAct::Filled: {
            const PictureParams w = filled_view(e.view);
            return take(e, {w, {}},
                        w.FILLED ? "filled: the orbits that never escape are plotted"
                                 : "not filled: the orbits that never escape are left out");
        }
        case ExploreAct::Orbit: {
            const PictureParams w = orbit_view(e.view);
            return take(e, {w, {}}, w.orbit_from_b ? "orbit from b" : "orbit from -a");
        }
        case ExploreAct::Picture:
            return picture(e, key->sign);
        case ExploreAct::Back:
            if (e.before.empty()) {
                e.message = "refused: no view before this one";
                return {.bell = true};
            }
            e.view = e.before.back();
            e.before.pop_back();
            e.message = "back to the view before";
            return {.redraw = true};
        case ExploreAct::Home:
            if (e.before.empty()) {
                e.message = "this is the first view";
                return {};
            }
            // Home is a move like any other: Backspace comes back from it.
            return take(e, {e.before.front(), {}}, "back to the first view");
        case ExploreAct::Save:
            e.message.clear();
            return {.save = true};
        case ExploreAct::Help:
            e.help = !help;
            e.message = e.help ? "any key hides the help" : "H shows the keys";
            return {};
        case ExploreAct::End:
            e.ended = true;
            return {};
    }
    return {.bell = true};
}
