#include "explore/session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "explore/readout.h"
#include "explore/status.h"
#include "params/getparams.h"
#include "params/picture_file.h"
#include "support/source_file.h"
#include "volume/hide.h"

namespace {

constexpr std::int16_t kPlen = 238;

constexpr ExploreKeyCode ext(std::uint8_t c) {
    return {true, c};
}
constexpr ExploreKeyCode chr(char c) {
    return {false, static_cast<std::uint8_t>(c)};
}

// The README's table of explore keys has a row for every row of the key
// table, in its order, and no other.
TEST(ExploreKeys, TheReadmeListsThem) {
    std::ifstream in(std::string(C3_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in);
    std::string line;
    bool section = false;
    std::vector<std::string> readme;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) {
            section = line == "## Exploring";
        } else if (section && line.starts_with("| ") && !line.starts_with("| Key |")) {
            readme.push_back(line.substr(2, line.find(" |", 2) - 2));
        }
    }
    std::vector<std::string> table;
    for (const ExploreRow& r : explore_rows()) {
        table.emplace_back(r.keys);
    }
    EXPECT_EQ(readme, table);
}

// The manual page's EXPLORE MODE has a paragraph for every row, in order.
TEST(ExploreKeys, TheManualPageListsThem) {
    std::vector<std::string> table;
    for (const ExploreRow& r : explore_rows()) {
        table.emplace_back(r.manual);
    }
    EXPECT_EQ(man_tags(source_file("packaging/cubic3d.6"), "EXPLORE MODE"), table);
}

// Every key belongs to a row, and the key help names every row, each
// whole, in lines that fit the strip.
TEST(ExploreKeys, TheHelpNamesEveryRow) {
    std::set<std::string_view> rows;
    for (const ExploreRow& r : explore_rows()) {
        rows.insert(r.keys);
    }
    for (const ExploreKey& k : explore_keys()) {
        EXPECT_TRUE(rows.contains(k.row)) << k.name;
    }
    const std::vector<std::string> help = explore_help(kStripColumns);
    std::string all;
    for (const std::string& line : help) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(kStripColumns)) << line;
        all += line + "  ";
    }
    for (const ExploreRow& r : explore_rows()) {
        EXPECT_NE(all.find(std::string(r.help) + "  "), std::string::npos) << r.help;
    }
}

TEST(ExploreKeys, EveryKeyOnceAndUnknownOnesRing) {
    std::set<std::pair<bool, int>> seen;
    for (const ExploreKey& k : explore_keys()) {
        EXPECT_TRUE(seen.insert({k.key.extended, k.key.code}).second) << k.name;
        EXPECT_EQ(explore_key(k.key)->name, k.name);
    }
    Explore e = explore_start(preset(1), 1);
    for (const ExploreKeyCode unknown : {chr('q'), chr('\r'), ext(59), chr(' ')}) {
        const ExploreStep s = explore_step(e, unknown, std::nullopt, kPlen);
        EXPECT_TRUE(s.bell);
        EXPECT_FALSE(s.redraw);
    }
    EXPECT_EQ(e.view, preset(1));
}

// Backspace goes back one view at a time, exactly; Home goes to the first
// view, and is itself a step that Backspace undoes.
TEST(ExploreSession, BackspaceAndHomeReturnExactly) {
    Explore e = explore_start(preset(2), 2);
    std::vector<PictureParams> seen = {e.view};
    for (const ExploreKeyCode k : {ext(77), chr('+'), chr('}'), chr('i'), ext(73 + 128)}) {
        EXPECT_TRUE(explore_step(e, k, std::nullopt, kPlen).redraw);
        seen.push_back(e.view);
    }
    EXPECT_TRUE(explore_step(e, ext(71), std::nullopt, kPlen).redraw);
    EXPECT_EQ(e.view, preset(2));
    EXPECT_TRUE(explore_step(e, chr('\b'), std::nullopt, kPlen).redraw);
    EXPECT_EQ(e.view, seen.back());
    for (std::size_t i = seen.size() - 1; i-- > 0;) {
        EXPECT_TRUE(explore_step(e, chr('\b'), std::nullopt, kPlen).redraw);
        EXPECT_EQ(e.view, seen[i]) << i;
    }
    const ExploreStep none = explore_step(e, chr('\b'), std::nullopt, kPlen);
    EXPECT_TRUE(none.bell);
    EXPECT_EQ(e.view, preset(2));
    EXPECT_FALSE(e.message.empty());
}

// O steps through the four orbit rules, each with its message and its
// words in the strip, round to -a; Backspace comes back through them.
TEST(ExploreSession, OStepsThroughTheOrbitRulesAndBackspaceReturns) {
    struct Step {
        OrbitRule rule;
        std::string message, strip;
    };
    const Step steps[] = {
        {OrbitRule::PlusA, "orbit from +a", "orbit from +a"},
        {OrbitRule::Both, "orbit: both critical points, -a and +a; a sample's count is the smaller",
         "orbits of -a, +a"},
        {OrbitRule::FromB, "orbit from b", "orbit from b"},
        {OrbitRule::MinusA, "orbit from -a", "orbit from -a"},
    };
    Explore e = explore_start(preset(1), 1);
    std::vector<PictureParams> seen = {e.view};
    for (const Step& s : steps) {
        EXPECT_TRUE(explore_step(e, chr(s.rule == OrbitRule::Both ? 'O' : 'o'), std::nullopt, kPlen)
                        .redraw);
        EXPECT_EQ(e.view.orbit, s.rule);
        EXPECT_EQ(e.message, s.message);
        EXPECT_TRUE(view_lines(e.view)[1].ends_with("  " + s.strip)) << view_lines(e.view)[1];
        seen.push_back(e.view);
    }
    for (std::size_t i = seen.size() - 1; i-- > 0;) {
        EXPECT_TRUE(explore_step(e, chr('\b'), std::nullopt, kPlen).redraw);
        EXPECT_EQ(e.view, seen[i]) << i;
    }
}

// X, Y, Z turn the cube and 1 to 4 fix a parameter, each saying where the
// parameters are now (picture 1: Re a, Im a up, Re b down); Backspace
// comes back from each, and four turns come back by themselves.
TEST(ExploreSession, TurnsAndFixesSayWhereTheParametersAre) {
    Explore e = explore_start(preset(1), 1);
    const struct {
        ExploreKeyCode key;
        std::string said;
    } steps[] = {
        // About z, x onto y: Im a runs back along x.
        {chr('z'), "turned: Re b upright (x -Im a, y +Re a)"},
        {chr('Z'), "turned: Re b upright (x +Re a, y +Im a)"},
        // About x, y onto z: Re b runs back along y, Im a stands up.
        {chr('x'), "turned: Im a upright (x +Re a, y +Re b)"},
        {chr('X'), "turned: Re b upright (x +Re a, y +Im a)"},
        // About y the other way, x onto z: Re b, falling, runs back along x.
        {chr('Y'), "turned: Re a upright (x +Re b, y +Im a)"},
        // -5120 + 118 x 43 = -46 units, -0.0112.
        {chr('1'), "fixed: Re a at -0.0112, Im b along z"},
    };
    std::vector<PictureParams> seen = {e.view};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.said);
        EXPECT_TRUE(explore_step(e, s.key, std::nullopt, kPlen).redraw);
        EXPECT_EQ(e.message, s.said);
        seen.push_back(e.view);
    }
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(seen[4], seen[0]);
    EXPECT_FALSE(explore_step(e, chr('1'), std::nullopt, kPlen).redraw);
    EXPECT_EQ(e.message, "Re a is fixed already");
    for (std::size_t i = seen.size() - 1; i-- > 0;) {
        EXPECT_TRUE(explore_step(e, chr('\b'), std::nullopt, kPlen).redraw);
        EXPECT_EQ(e.view, seen[i]) << i;
    }
    for (int k = 0; k < 4; ++k) {
        explore_step(e, chr('y'), std::nullopt, kPlen);
    }
    EXPECT_EQ(e.view, preset(1));
    // Picture 3 keeps Im b twice Re b, and so fixed.
    Explore three = explore_start(preset(3), 3);
    EXPECT_TRUE(explore_step(three, chr('2'), std::nullopt, kPlen).bell);
    EXPECT_EQ(three.message, "refused: Im b is twice Re b in this picture (im_b_twice_re_b)");
    EXPECT_EQ(three.view, preset(3));
}

// A long session keeps the last kExploreHistoryMax views to go back to, and
// the first view for Home.
TEST(ExploreSession, TheHistoryKeepsTheLastViewsAndTheFirst) {
    Explore e = explore_start(preset(1), 1);
    const int keys = static_cast<int>(kExploreHistoryMax) + 100;
    for (int i = 0; i < keys; ++i) {
        ASSERT_TRUE(explore_step(e, chr('c'), std::nullopt, kPlen).redraw) << i;
    }
    EXPECT_EQ(e.before.size(), kExploreHistoryMax);
    EXPECT_EQ(e.before.front(), preset(1));
    EXPECT_EQ(e.before[1].COLSTEP, preset(1).COLSTEP + keys - kExploreHistoryMax + 1);
    EXPECT_EQ(e.before.back().COLSTEP, preset(1).COLSTEP + keys - 1);
    EXPECT_TRUE(explore_step(e, ext(71), std::nullopt, kPlen).redraw);  // Home
    EXPECT_EQ(e.view, preset(1));
    EXPECT_EQ(e.before.size(), kExploreHistoryMax);
}

// A refused key rings, says why, and is no step to go back from: picture
// 1's edge of 2.5 doubles to 5, and not again.
TEST(ExploreSession, RefusedKeysLeaveTheHistory) {
    Explore e = explore_start(preset(1), 1);
    EXPECT_TRUE(explore_step(e, chr('-'), std::nullopt, kPlen).redraw);
    const PictureParams zoomed = e.view;
    const ExploreStep refused = explore_step(e, chr('-'), std::nullopt, kPlen);
    EXPECT_TRUE(refused.bell);
    EXPECT_FALSE(refused.redraw);
    EXPECT_EQ(e.view, zoomed);
    EXPECT_NE(e.message.find("edge would reach 8"), std::string::npos);
    EXPECT_EQ(e.before.size(), 1u);
    // The next key says what it did: a tenth of 20480 units is 24 steps of
    // 86, 2064 units.
    explore_step(e, ext(77), std::nullopt, kPlen);
    EXPECT_EQ(e.message, "Re a +0.504");
}

// From picture 5, + goes past the finest step of 16 bits into 32 bits and
// on into 64, 48 halvings past the 16-bit floor, saying where the width
// changes; Backspace comes back the whole way, view for view, exactly.
TEST(ExploreSession, ZoomsPastThe16BitFloorAndBackExactly) {
    Explore e = explore_start(preset(5), 5);
    std::vector<PictureParams> seen = {e.view};
    std::vector<std::string> wider;
    for (;;) {
        const ExploreStep step = explore_step(e, chr('+'), std::nullopt, kPlen);
        if (step.bell) {
            break;
        }
        ASSERT_TRUE(step.redraw);
        if (e.view.precision != seen.back().precision) {
            wider.push_back(e.message);
        }
        seen.push_back(e.view);
    }
    EXPECT_EQ(seen.size(), 1u + 1 + 16 + 32);
    EXPECT_EQ(wider,
              (std::vector<std::string>{"zoom in: edge 0.017578125, now in 32-bit arithmetic",
                                        "zoom in: edge 2.68e-07, now in 64-bit arithmetic"}));
    EXPECT_NE(e.message.find("finest of 64 bits"), std::string::npos);
    // S saves the width with the view.
    EXPECT_NE(picture_keys_text(e.view).find("precision = 64"), std::string::npos);
    for (std::size_t k = seen.size() - 1; k > 0; --k) {
        ASSERT_TRUE(explore_step(e, chr('\b'), std::nullopt, kPlen).redraw);
        ASSERT_EQ(e.view, seen[k - 1]) << k;
    }
    EXPECT_EQ(e.view, preset(5));
}

// Every key says what it did, in the strip's numbers: on picture 1 a tenth
// of the edge is 24 steps of 43 units, 1032 units or 0.252.
TEST(ExploreSession, EveryKeySaysWhatItDid) {
    std::vector<PictureParams> seven;
    for (int n = 1; n <= 7; ++n) {
        seven.push_back(preset(n));
    }
    const std::pair<ExploreKeyCode, const char*> cases[] = {
        {ext(77), "Re a +0.252"},
        {ext(75 + 128), "Re a -0.0105"},
        {ext(80), "Im a -0.252"},
        {ext(73), "Re b +0.252"},
        {chr(']'), "Im b +0.252"},
        {chr('+'), "zoom in: edge 1.25"},
        {chr('-'), "zoom out: edge 5"},
        {ext(kWheelUp), "zoom in at the pointer: edge 1.25"},
        {chr('i'), "iteration limit 22"},
        {chr('I'), "iteration limit 5, lowest plotted count 5"},
        {chr('l'), "lowest plotted count 10"},
        {chr('L'), "lowest plotted count 8"},
        {chr('c'), "colour step 2"},
        {chr('C'), "refused: colour_step is at least 1"},
        {chr('f'), "not filled: the orbits that never escape are left out"},
        {chr('o'), "orbit from +a"},
        {chr('n'), "Bild 2 of 7"},
        {chr('N'), "Bild 7 of 7"},
        {chr('\b'), "refused: no view before this one"},
        {ext(71), "this is the first view"},
        {chr('h'), "H shows more keys, any other key hides them"},
        {chr('q'), "not a key of explore mode: H shows the keys"},
    };
    for (const auto& [key, said] : cases) {
        Explore e = explore_start(preset(1), 1, seven);
        explore_step(e, key, SampleIndex{100, 100, 100}, kPlen);
        EXPECT_EQ(e.message, said);
    }
}

// N and Shift+N go round the list, each picture from its own start, with
// its number in the caption; the views of the picture before stay behind.
TEST(ExploreSession, NStepsThroughThePictures) {
    const std::vector<PictureParams> three = {preset(1), preset(5), preset(7)};
    Explore e = explore_start(three[0], 1, three);
    explore_step(e, ext(77), std::nullopt, kPlen);
    EXPECT_TRUE(explore_step(e, chr('n'), std::nullopt, kPlen).redraw);
    EXPECT_EQ(e.view, three[1]);
    EXPECT_EQ(e.picture, 2);
    EXPECT_TRUE(e.before.empty());
    explore_step(e, chr('n'), std::nullopt, kPlen);
    explore_step(e, chr('n'), std::nullopt, kPlen);
    EXPECT_EQ(e.picture, 1);
    EXPECT_EQ(e.view, three[0]);
    explore_step(e, chr('N'), std::nullopt, kPlen);
    EXPECT_EQ(e.picture, 3);
    Explore alone = explore_start(preset(1), 1);
    EXPECT_TRUE(explore_step(alone, chr('n'), std::nullopt, kPlen).bell);
    EXPECT_EQ(alone.view, preset(1));
}

TEST(ExploreSession, SaveHelpAndEnd) {
    Explore e = explore_start(preset(1), 1);
    EXPECT_TRUE(explore_step(e, chr('s'), std::nullopt, kPlen).save);
    // H shows the help a page at a time, each above the message line,
    // which says whether more follow; after the last page H hides it.
    const std::vector<std::string> help = explore_help(kStripColumns);
    const int pages = explore_help_pages();
    ASSERT_GE(pages, 2);
    std::vector<std::string> shown;
    for (int page = 1; page <= pages; ++page) {
        explore_step(e, chr(page % 2 ? 'h' : 'H'), std::nullopt, kPlen);
        EXPECT_EQ(e.help, page);
        const std::vector<std::string> lines = status_lines(e, std::nullopt);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kStatusLines));
        EXPECT_EQ(lines.back(), page < pages ? "H shows more keys, any other key hides them"
                                             : "any key hides the help");
        shown.insert(shown.end(), lines.begin(), lines.end() - 1);
    }
    shown.resize(help.size());
    EXPECT_EQ(shown, help);
    explore_step(e, chr('h'), std::nullopt, kPlen);
    EXPECT_FALSE(e.help);
    EXPECT_EQ(e.message, "H shows the keys");
    // Any other key hides the help too, and does what it does.
    Explore moved = explore_start(preset(1), 1);
    explore_step(moved, chr('h'), std::nullopt, kPlen);
    EXPECT_TRUE(explore_step(moved, ext(77), std::nullopt, kPlen).redraw);
    EXPECT_FALSE(moved.help);
    EXPECT_FALSE(e.ended);
    explore_step(e, chr('\x1b'), std::nullopt, kPlen);
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.view, preset(1));
}

// The wheel zooms about the sample under the pointer, or about the centre
// when there is none, as + and - do.
TEST(ExploreSession, TheWheelZoomsAboutThePointer) {
    Explore e = explore_start(preset(1), 1);
    explore_step(e, ext(kWheelUp), std::nullopt, kPlen);
    EXPECT_EQ(e.view, zoom_view(preset(1), true, kPlen).view);
    e = explore_start(preset(1), 1);
    explore_step(e, ext(kWheelDown), SampleIndex{1, 2, 3}, kPlen);
    EXPECT_EQ(e.view, zoom_view_about(preset(1), false, {1, 2, 3}, kPlen).view);
}

// The pointer's events on the 640 x 480 screen.
PointerEvent press(int x, int y) {
    return {PointerEvent::Kind::Press, {x, y}};
}
PointerEvent drag(int x, int y) {
    return {PointerEvent::Kind::Drag, {x, y}};
}
PointerEvent release(int x, int y) {
    return {PointerEvent::Kind::Release, {x, y}};
}

// A click centres the cube on the sample under the pointer: its a and b
// are those of index 118 on every axis afterwards. Moved by no more than
// the slack it is still a click; beside the cube it does nothing.
TEST(ExploreSession, AClickCentresOnThePointsSample) {
    const Layout l = screen_layout(639, 479);
    int y = 240;
    while (!sample_at(preset(1), l, 320, y)) {
        ++y;
    }
    const PointSample s = *sample_at(preset(1), l, 320, y);
    Explore e = explore_start(preset(1), 1);
    EXPECT_FALSE(explore_pointer(e, press(320, y), l).redraw);
    EXPECT_FALSE(explore_pointer(e, drag(322, y - 2), l).redraw);
    EXPECT_TRUE(explore_pointer(e, release(322, y - 2), l).redraw);
    PictureParams v = e.view;
    const FixedFrame f = frame_of(v, kPlen);
    EXPECT_EQ(f.XBEG + 118 * f.XSTEP, s.AR);
    EXPECT_EQ(f.YBEG + 118 * f.YSTEP, s.AI);
    EXPECT_EQ(f.ZBEG + 118 * f.ZSTEP, s.BR);
    EXPECT_EQ(e.message.rfind("centred on Re a ", 0), 0u) << e.message;
    EXPECT_EQ(e.before.size(), 1u);

    // A press taken back is no click.
    e = explore_start(preset(1), 1);
    explore_pointer(e, press(320, y), l);
    EXPECT_FALSE(explore_pointer(e, {PointerEvent::Kind::Cancel, {320, y}}, l).redraw);
    EXPECT_EQ(e.view, preset(1));
    EXPECT_FALSE(e.drag);

    e = explore_start(preset(1), 1);
    explore_pointer(e, press(2, 2), l);
    EXPECT_FALSE(explore_pointer(e, release(2, 2), l).redraw);
    EXPECT_EQ(e.view, preset(1));
    EXPECT_EQ(e.message, "no point under the pointer to centre on");
}

// A drag that began on the top face moves the view with the pointer, half
// a sample along x and y a pixel to the right: the sample that was under
// the pointer stays under it. Every step of the drag is drawn; the drag as
// a whole is one move for Backspace.
TEST(ExploreSession, ADragMovesTheViewWithThePointer) {
    const Layout l = screen_layout(639, 479);
    const ViewPos top = VCOORD(100, 100, static_cast<std::int16_t>(kPlen - 1));
    const int x = top.VX + l.VX0;
    const int y = top.VY + l.VY0;
    Explore e = explore_start(preset(1), 1);
    explore_pointer(e, press(x, y), l);
    EXPECT_TRUE(explore_pointer(e, drag(x + 10, y), l).redraw);
    PictureParams was = preset(1), now = e.view;
    FixedFrame f = frame_of(was, kPlen), g = frame_of(now, kPlen);
    EXPECT_EQ(g.XBEG + 105 * g.XSTEP, f.XBEG + 100 * f.XSTEP);
    EXPECT_EQ(g.YBEG + 105 * g.YSTEP, f.YBEG + 100 * f.YSTEP);
    EXPECT_EQ(g.ZBEG, f.ZBEG);
    EXPECT_EQ(e.message, "dragged: Re a -0.0525  Im a -0.0525");
    EXPECT_TRUE(e.before.empty());
    EXPECT_TRUE(explore_pointer(e, drag(x + 10, y + 4), l).redraw);
    EXPECT_EQ(e.view, shift_view(preset(1), {9, 1, 0}, kPlen).view);
    EXPECT_FALSE(explore_pointer(e, release(x + 10, y + 4), l).redraw);
    ASSERT_EQ(e.before.size(), 1u);
    EXPECT_EQ(e.before.back(), preset(1));
    explore_step(e, chr('\b'), std::nullopt, kPlen);
    EXPECT_EQ(e.view, preset(1));
}

// A drag on a side face moves along its axes: on the left one x and z.
// Past the range's end the view stays where it last was, the bell rings
// once, and a key ends the drag.
TEST(ExploreSession, ADragKeepsToItsFaceAndTheRange) {
    const Layout l = screen_layout(639, 479);
    const ViewPos left = VCOORD(50, 0, 100);
    const int x = left.VX + l.VX0;
    const int y = left.VY + l.VY0;
    Explore e = explore_start(preset(1), 1);
    explore_pointer(e, press(x, y), l);
    explore_pointer(e, drag(x + 4, y + 6), l);
    EXPECT_EQ(e.view, shift_view(preset(1), {4, 0, -4}, kPlen).view);
    const PictureParams reached = e.view;
    EXPECT_TRUE(explore_pointer(e, drag(x + 900, y), l).bell);
    EXPECT_EQ(e.view, reached);
    EXPECT_EQ(e.message, "refused: Re a would leave the range -8 ... 8");
    EXPECT_FALSE(explore_pointer(e, drag(x + 950, y), l).bell);
    explore_step(e, chr('c'), std::nullopt, kPlen);
    EXPECT_FALSE(e.drag);
    EXPECT_EQ(e.before.size(), 2u);
    EXPECT_FALSE(explore_pointer(e, drag(x, y), l).redraw);
    EXPECT_FALSE(explore_pointer(e, release(x, y), l).redraw);
}

// P plays the fixed parameter up one sample step a view (43 units, 0.0105,
// on picture 1), the view changing only as each one is shown; the play is
// one move for Backspace. Shift+P plays down.
TEST(ExplorePlay, PlaysOneSampleStepAView) {
    Explore e = explore_start(preset(1), 1);
    const ExploreStep started = explore_step(e, chr('p'), std::nullopt, kPlen);
    EXPECT_FALSE(started.bell || started.redraw);
    ASSERT_TRUE(e.play);
    EXPECT_EQ(e.message, "Im b playing forward: 0");
    for (const char* said : {"Im b playing forward: 0.0105", "Im b playing forward: 0.021"}) {
        const PictureParams shown = e.view;
        const ViewChange next = explore_play_next(e, kPlen);
        ASSERT_EQ(next.refused, "");
        EXPECT_EQ(e.view, shown) << "the view moves when it is shown";
        EXPECT_EQ(next.view, move_view(e.view, ViewAxis::ImB, +1, true, kPlen).view);
        explore_play_shown(e, next.view);
        EXPECT_EQ(e.message, said);
    }
    EXPECT_EQ(e.view.TBEG_R.units, 86);
    EXPECT_EQ(e.before, std::vector<PictureParams>{preset(1)});
    explore_step(e, chr('p'), std::nullopt, kPlen);
    EXPECT_FALSE(e.play);
    EXPECT_EQ(e.message, "Im b stopped at 0.021");
    explore_step(e, chr('\b'), std::nullopt, kPlen);
    EXPECT_EQ(e.view, preset(1));

    explore_step(e, chr('P'), std::nullopt, kPlen);
    EXPECT_EQ(e.message, "Im b playing backward: 0");
    explore_play_shown(e, explore_play_next(e, kPlen).view);
    EXPECT_EQ(e.message, "Im b playing backward: -0.0105");
}

// Any key stops a play where the screen is: P, Shift+P and a key explore
// does not know (Space) only stop it, without the bell; any other key
// then does what it does; so do the pointer's press and the back end's
// note (F12).
TEST(ExplorePlay, AnyKeyStopsIt) {
    const Layout l = screen_layout(639, 479);
    PictureParams played = move_view(preset(1), ViewAxis::ImB, +1, true, kPlen).view;
    const auto playing = [&] {
        Explore e = explore_start(preset(1), 1);
        explore_step(e, chr('p'), std::nullopt, kPlen);
        explore_play_shown(e, explore_play_next(e, kPlen).view);
        // The next view is being drawn when the key comes.
        explore_play_next(e, kPlen);
        return e;
    };
    for (const ExploreKeyCode k : {chr('p'), chr('P'), chr(' ')}) {
        Explore e = playing();
        const ExploreStep stopped = explore_step(e, k, std::nullopt, kPlen);
        EXPECT_FALSE(stopped.bell || stopped.redraw);
        EXPECT_FALSE(e.play);
        EXPECT_EQ(e.view, played);
        EXPECT_EQ(e.message, "Im b stopped at 0.0105");
    }
    Explore e = playing();
    EXPECT_TRUE(explore_step(e, ext(77), std::nullopt, kPlen).redraw);
    EXPECT_FALSE(e.play);
    EXPECT_EQ(e.view, move_view(played, ViewAxis::ReA, +1, false, kPlen).view);
    EXPECT_EQ(e.message, "Re a +0.252");
    e = playing();
    EXPECT_TRUE(explore_step(e, chr('s'), std::nullopt, kPlen).save);
    EXPECT_FALSE(e.play);
    e = playing();
    explore_pointer(e, press(2, 2), l);
    EXPECT_FALSE(e.play);
    e = playing();
    explore_note(e, "screen saved to cubic3d-0001.png");
    EXPECT_FALSE(e.play);
    EXPECT_EQ(e.message, "screen saved to cubic3d-0001.png");
    EXPECT_EQ(e.view, played);
}

// The play stops by itself at the edge of what can be drawn, and says
// where and why; where the first step is refused already, P is refused.
TEST(ExplorePlay, StopsAtTheEdge) {
    PictureParams high = preset(1);
    high.TBEG_R = Units{32717};  // 50 units below the top of the range
    Explore e = explore_start(high, 1);
    explore_step(e, chr('p'), std::nullopt, kPlen);
    explore_play_shown(e, explore_play_next(e, kPlen).view);
    EXPECT_EQ(e.view.TBEG_R.units, 32760);
    EXPECT_NE(explore_play_next(e, kPlen).refused, "");
    EXPECT_FALSE(e.play);
    EXPECT_EQ(e.message, "Im b stopped at 7.998: refused: Im b would leave the range -8 ... 8");
    const ExploreStep again = explore_step(e, chr('p'), std::nullopt, kPlen);
    EXPECT_TRUE(again.bell);
    EXPECT_FALSE(e.play);
    EXPECT_EQ(e.message, "refused: Im b would leave the range -8 ... 8");

    Explore three = explore_start(preset(3), 3);
    EXPECT_TRUE(explore_step(three, chr('P'), std::nullopt, kPlen).bell);
    EXPECT_FALSE(three.play);
    EXPECT_EQ(three.message, "refused: Im b is twice Re b in this picture (im_b_twice_re_b)");
}

}  // namespace
