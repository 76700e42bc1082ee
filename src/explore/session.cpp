#include "explore/session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/check.h"
#include "common/width.h"
#include "explore/readout.h"
#include "explore/status.h"

Explore explore_start(const PictureParams& start, int picture,
                      std::span<const PictureParams> pictures) {
    Explore e;
    e.view = start;
    e.picture = picture;
    e.pictures = pictures;
    return e;
}

namespace {

// v kept as the newest of the views before; beyond kExploreHistoryMax the
// oldest goes, but for the first view, where Home goes.
void remember(Explore& e, const PictureParams& v) {
    e.before.push_back(v);
    if (e.before.size() > kExploreHistoryMax) {
        e.before.erase(e.before.begin() + 1);
    }
}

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
    remember(e, e.view);
    e.view = c.view;
    return {.redraw = true};
}

std::string signed_units(std::int64_t units, int bits) {
    std::string text = unit_text(units, bits);
    return units >= 0 ? "+" + text : text;
}

// The edge as the strip writes numbers, or in three digits (2.27e-13)
// where that would take more than a dozen characters (deep views).
std::string edge_text(const PictureParams& v) {
    std::string text = unit_text(v.LEN_R.units, v.precision);
    if (text.size() > 12) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.3g",
                      std::ldexp(static_cast<double>(v.LEN_R.units), -width_fraction(v.precision)));
        text = digits;
    }
    return "edge " + text;
}

ExploreStep move(Explore& e, const ExploreKey& key, std::int16_t PLEN) {
    const ViewChange c = move_view(e.view, key.axis, key.sign, key.fine, PLEN);
    const std::int64_t by = begin_units(c.view, key.axis) - begin_units(e.view, key.axis);
    return take(e, c, std::string(axis_name(key.axis)) + " " + signed_units(by, e.view.precision));
}

ExploreStep zoom(Explore& e, bool in, const std::optional<SampleIndex>& about, std::int16_t PLEN) {
    const ViewChange c =
        about ? zoom_view_about(e.view, in, *about, PLEN) : zoom_view(e.view, in, PLEN);
    const bool wider = c.view.precision != e.view.precision;
    return take(
        e, c,
        std::string(in ? "zoom in" : "zoom out") + (about ? " at the pointer: " : ": ") +
            edge_text(c.view) +
            (wider ? ", now in " + std::to_string(c.view.precision) + "-bit arithmetic" : ""));
}

ExploreStep iterations(Explore& e, bool up) {
    const ViewChange c = iterations_view(e.view, up);
    std::string said = "iteration limit " + std::to_string(c.view.ITERMAX);
    if (c.view.ITERMIN != e.view.ITERMIN) {
        said += ", lowest plotted count " + std::to_string(c.view.ITERMIN);
    }
    return take(e, c, said);
}

// A parameter with the sign of its direction: "+Re a".
std::string signed_name(const PictureParams& v, ViewAxis p) {
    std::string t = axis_dir(v, p) < 0 ? "-" : "+";
    return t.append(axis_name(p));
}

// Where the turned cube's parameters lie: "turned: Im b upright (x +Re a,
// y -Re b)".
ExploreStep turn(Explore& e, CubeAxis about, int sign, std::int16_t PLEN) {
    const ViewChange c = turn_view(e.view, about, sign, PLEN);
    const ViewAxes a = view_axes(c.view);
    return take(e, c,
                "turned: " + std::string(axis_name(a.z)) + " upright (x " +
                    signed_name(c.view, a.x) + ", y " + signed_name(c.view, a.y) + ")");
}

// "fixed: Re a at -0.0112, Im b along x".
ExploreStep fix(Explore& e, ViewAxis fixed, std::int16_t PLEN) {
    if (view_axes(e.view).fixed == fixed) {
        e.message = std::string(axis_name(fixed)) + " is fixed already";
        return {};
    }
    const ViewChange c = fix_view(e.view, fixed, PLEN);
    const ViewAxes before = view_axes(e.view);
    const char* along = before.x == fixed ? "x" : before.y == fixed ? "y" : "z";
    return take(e, c,
                "fixed: " + std::string(axis_name(fixed)) + " at " +
                    unit_text(begin_units(c.view, fixed), c.view.precision) + ", " +
                    axis_name(before.fixed) + " along " + along);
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

// The drag ends: the view it reached is one move from the view it began on.
void end_drag(Explore& e) {
    if (e.drag && e.view != e.drag->from) {
        remember(e, e.drag->from);
    }
    e.drag.reset();
}

// How the parameters of the view moved from from: "Re a +0.252  Re b -0.1".
std::string moved_text(const PictureParams& from, const PictureParams& to) {
    std::string said;
    const ViewAxes axes = view_axes(from);
    for (const ViewAxis a : {axes.x, axes.y, axes.z}) {
        const std::int64_t by = begin_units(to, a) - begin_units(from, a);
        if (by != 0) {
            said.append(said.empty() ? "" : "  ").append(axis_name(a)).append(" ");
            said.append(signed_units(by, from.precision));
        }
    }
    return said;
}

ExploreStep drag_to(Explore& e, PointerAt at, std::int16_t PLEN) {
    ExploreDrag& d = *e.drag;
    const int dx = at.x - d.start.x;
    const int dy = at.y - d.start.y;
    if (!d.moved && std::abs(dx) <= kClickSlack && std::abs(dy) <= kClickSlack) {
        return {};
    }
    d.moved = true;
    const ViewChange c = shift_view(d.from, face_shift(d.face, dx, dy), PLEN);
    if (!c.refused.empty()) {
        // The view stays where the drag last could take it.
        e.message = c.refused;
        const bool first = !d.refused;
        d.refused = true;
        return {.bell = first};
    }
    e.message = "dragged: " + moved_text(d.from, c.view);
    if (c.view == e.view) {
        return {};
    }
    e.view = c.view;
    return {.redraw = true};
}

// What a play does to the fixed parameter, and where it is: "Im b playing
// forward: 0.3125", "Im b stopped at 0.3125".
std::string play_text(const Explore& e, const char* doing) {
    const ViewAxis fixed = view_axes(e.view).fixed;
    return std::string(axis_name(fixed)) + doing +
           unit_text(begin_units(e.view, fixed), e.view.precision);
}

std::string playing_text(const Explore& e, int sign) {
    return play_text(e, sign > 0 ? " playing forward: " : " playing backward: ");
}

// A play stopped where it is, the view on the screen; true when one played.
bool stop_play(Explore& e) {
    if (!e.play) {
        return false;
    }
    e.play.reset();
    e.message = play_text(e, " stopped at ");
    return true;
}

// P or Shift+P: the play starts from the view on the screen, unless its
// first step is refused already.
ExploreStep start_play(Explore& e, int sign, std::int16_t PLEN) {
    const ViewChange c = move_view(e.view, view_axes(e.view).fixed, sign, true, PLEN);
    if (!c.refused.empty()) {
        e.message = c.refused;
        return {.bell = true};
    }
    e.play = ExplorePlay{.sign = sign};
    e.message = playing_text(e, sign);
    return {};
}

ExploreStep click(Explore& e, PointerAt at, const Layout& l) {
    const std::optional<PointSample> s = sample_at(e.view, l, at.x, at.y);
    if (!s) {
        e.message = "no point under the pointer to centre on";
        return {};
    }
    const ViewChange c = centre_view(e.view, s->at, l.PLEN);
    return take(e, c,
                "centred on Re a " + unit_text(s->AR, e.view.precision) + "  Im a " +
                    unit_text(s->AI, e.view.precision) + "  Re b " +
                    unit_text(s->BR, e.view.precision));
}

// O's message: the rule it has switched to.
std::string orbit_message(OrbitRule rule) {
    if (rule == OrbitRule::Both) {
        return "orbit: both critical points, -a and +a; a sample's count is the smaller";
    }
    return std::string(orbit_text(rule));
}

}  // namespace

ExploreStep explore_pointer(Explore& e, const PointerEvent& ev, const Layout& l) {
    switch (ev.kind) {
        case PointerEvent::Kind::Press:
            end_drag(e);
            stop_play(e);
            e.help = 0;
            e.drag =
                ExploreDrag{e.view, face_at(l, ev.at.x, ev.at.y).value_or(CubeFace::Top), ev.at};
            return {};
        case PointerEvent::Kind::Drag:
            return e.drag ? drag_to(e, ev.at, l.PLEN) : ExploreStep{};
        case PointerEvent::Kind::Cancel:
            end_drag(e);
            return {};
        case PointerEvent::Kind::Release:
            break;
    }
    if (!e.drag) {
        return {};
    }
    ExploreStep step = drag_to(e, ev.at, l.PLEN);
    if (e.drag->moved) {
        end_drag(e);
        return step;
    }
    // A click is where the button went down.
    const PointerAt at = e.drag->start;
    e.drag.reset();
    return click(e, at, l);
}

ViewChange explore_play_next(Explore& e, std::int16_t PLEN) {
    C3_ASSERT(e.play, "a play goes on");
    const ViewChange c = move_view(e.view, view_axes(e.view).fixed, e.play->sign, true, PLEN);
    if (!c.refused.empty()) {
        const bool moved = e.play->moved;
        stop_play(e);
        e.message = moved ? e.message + ": " + c.refused : c.refused;
    }
    return c;
}

void explore_play_shown(Explore& e, const PictureParams& v) {
    C3_ASSERT(e.play, "a play goes on");
    if (!e.play->moved) {
        remember(e, e.view);
        e.play->moved = true;
    }
    e.view = v;
    e.message = playing_text(e, e.play->sign);
}

void explore_note(Explore& e, std::string note) {
    stop_play(e);
    e.message = std::move(note);
}

ExploreStep explore_step(Explore& e, ExploreKeyCode code, const std::optional<SampleIndex>& pointer,
                         std::int16_t PLEN) {
    end_drag(e);
    const bool stopped = stop_play(e);
    const std::optional<ExploreKey> key = explore_key(code);
    const int help = e.help;
    e.help = 0;
    if (!key && stopped) {
        // Space, say: the key that stops a play is no mistake.
        return {};
    }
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
            return take(e, {w, {}}, orbit_message(w.orbit));
        }
        case ExploreAct::Julia:
            e.julia = !e.julia;
            e.message = e.julia ? "Julia set of the sample under the pointer, beside the picture"
                                : "Julia set closed";
            return {};
        case ExploreAct::Picture:
            return picture(e, key->sign);
        case ExploreAct::Play:
            if (stopped) {
                return {};
            }
            return start_play(e, key->sign, PLEN);
        case ExploreAct::Turn:
            return turn(e, key->about, key->sign, PLEN);
        case ExploreAct::Fix:
            return fix(e, key->axis, PLEN);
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
        case ExploreAct::Help: {
            // H again shows the next page, and after the last hides the help.
            const int pages = explore_help_pages();
            e.help = help < pages ? help + 1 : 0;
            e.message = e.help == 0      ? "H shows the keys"
                        : e.help < pages ? "H shows more keys, any other key hides them"
                                         : "any key hides the help";
            return {};
        }
        case ExploreAct::End:
            e.ended = true;
            return {};
    }
    return {.bell = true};
}
