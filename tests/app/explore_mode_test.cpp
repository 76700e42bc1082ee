#include "app/explore_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "explore/readout.h"
#include "explore/share.h"
#include "explore/status.h"
#include "explore/view.h"
#include "explore/views_file.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "platform/panel.h"
#include "platform/screen.h"
#include "platform/strip.h"
#include "render/axis.h"
#include "render/sweep.h"
#include "stopwatch/timer.h"
#include "support/child.h"
#include "support/png_read.h"
#include "support/program.h"
#include "support/progrun.h"
#include "volume/hide.h"
#include "volume/julia.h"

namespace {

namespace fs = std::filesystem;

// Explore mode run in a directory of its own, which holds its views file.
class ExploreMode : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = child::temp_dir();
        ASSERT_FALSE(dir.empty());
        home = fs::current_path();
        fs::current_path(dir);
        reset_program();
    }
    void TearDown() override {
        headless_on_poll({});
        fs::current_path(home);
        fs::remove_all(dir);
    }

    // Keys one after the other, each given time to be drawn.
    void keys(std::initializer_list<std::vector<std::uint8_t>> codes) {
        for (const std::vector<std::uint8_t>& k : codes) {
            headless_keys(at += kGap, k);
        }
    }
    void repeat(int n, std::vector<std::uint8_t> code) {
        for (int i = 0; i < n; ++i) {
            headless_keys(at += kGap, code);
        }
    }

    // A walk's watch: the screen at each time marked, every message the
    // strip showed and its last lines.
    void watch() {
        headless_on_poll([this](std::uint64_t now) {
            for (const std::uint64_t t : wanted) {
                if (now >= t && !marked.contains(t)) {
                    marked[t] = screen_now();
                }
            }
            if (!strip_lines().empty()) {
                messages.insert(strip_lines().back());
                last_strip = strip_lines();
            }
        });
    }
    // The screen halfway to the next key, asked for; its time.
    std::uint64_t mark() {
        wanted.insert(at + kGap / 2);
        return at + kGap / 2;
    }

    static constexpr std::uint64_t kGap = 100;
    std::uint64_t at = 1000;
    std::string dir;
    fs::path home;
    std::map<std::uint64_t, std::vector<std::uint8_t>> marked;  // the screens at the times marked
    std::set<std::uint64_t> wanted;
    std::set<std::string> messages;
    std::vector<std::string> last_strip;
};

std::vector<std::uint8_t> ext(std::uint8_t code) {
    return {0, code};
}
std::vector<std::uint8_t> chr(char c) {
    return {static_cast<std::uint8_t>(c)};
}

// A pixel of picture 1 at 640 x 480 that shows a point.
PointerAt surface_point() {
    const Layout l = screen_layout(639, 479);
    for (int y = 240;; ++y) {
        if (sample_at(preset(1), l, 320, y)) {
            return {320, y};
        }
    }
}

// A walk through every key, into the range's end and to the finest step,
// ends at a view whose screen is the render tool's picture of the view it
// saved, which reads back as the view the status strip shows; Home and
// Backspace bring back earlier screens exactly.
TEST_F(ExploreMode, AWalkEndsAtTheRenderToolsPictureOfTheSavedView) {
    watch();
    const std::uint64_t start = mark();
    keys({ext(77), ext(75), ext(72), ext(80), ext(73), ext(81), chr(']'), chr('[')});
    keys({ext(77 + 128), ext(75 + 128), ext(72 + 128), ext(80 + 128), ext(73 + 128), ext(81 + 128),
          chr('}'), chr('{')});
    keys({chr('i'), chr('I'), chr('f'), chr('f'), chr('c'), chr('C'), chr('o'), chr('o')});
    keys({chr('h'), chr('H'), chr('+'), chr('-'), chr('='), chr('-')});
    headless_pointer(at += kGap, surface_point());
    headless_wheel(at += kGap, +1);
    headless_wheel(at += kGap, -1);
    headless_pointer(at += kGap, std::nullopt);
    keys({ext(77), chr('c')});
    const std::uint64_t before_home = mark();
    keys({ext(71)});
    const std::uint64_t at_home = mark();
    keys({chr('\b')});
    const std::uint64_t back = mark();
    // Into the end of the range of Re a, then from the start past the
    // finest step of 16 bits about the centre.
    repeat(40, ext(77));
    keys({ext(71)});
    repeat(10, chr('+'));
    // To picture 2 and back to 1 from its start; the band's two ends; a
    // click on the surface, and a drag on the top face.
    keys({chr('n'), chr('N'), chr('l'), chr('l'), chr('L'), chr('i')});
    const PointerAt p = surface_point();
    headless_pointer(at += kGap, p);
    headless_button(at += kGap, true);
    headless_button(at += kGap, false);
    const ViewPos top = VCOORD(100, 100, 237);
    const PointerAt q{top.VX + screen_layout(639, 479).VX0, top.VY + screen_layout(639, 479).VY0};
    headless_pointer(at += kGap, q);
    headless_button(at += kGap, true);
    headless_pointer(at += kGap, PointerAt{q.x + 10, q.y});
    headless_pointer(at += kGap, PointerAt{q.x + 20, q.y + 4});
    headless_button(at += kGap, false);
    keys({chr('q'), chr('s')});
    const std::uint64_t saved = mark();
    keys({chr('\x1b')});
    EXPECT_EQ(run_cubic({"cubic3d", "--explore"}), 0);

    EXPECT_EQ(marked.at(at_home), marked.at(start));
    EXPECT_EQ(marked.at(back), marked.at(before_home));
    EXPECT_NE(marked.at(back), marked.at(start));
    EXPECT_TRUE(messages.contains("refused: Re a would leave the range -8 ... 8"));
    // The finest step of 16 bits reached, the zoom goes on at 32 bits.
    EXPECT_TRUE(messages.contains("zoom in: edge 0.01953125, now in 32-bit arithmetic"));
    EXPECT_TRUE(messages.contains("saved view 1 to cubic3d-views.toml"));
    // The back end was given the view to share, as it was saved.
    EXPECT_EQ(read_view(headless_shared_view()).view,
              read_picture_file(dir + "/cubic3d-views.toml").pictures.at(0));
    EXPECT_TRUE(messages.contains("Bild 2 of 7"));
    EXPECT_TRUE(messages.contains("lowest plotted count 10"));
    EXPECT_TRUE(messages.contains("iteration limit 22"));
    EXPECT_TRUE(messages.contains("dragged: Re a -0.147  Im a -0.063"));
    // The refusals and the unknown key rang.
    EXPECT_GE(headless_bells().size(), 3u);

    const PictureFile file = read_picture_file(dir + "/cubic3d-views.toml");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.pictures.size(), 1u);
    // The band as L and I left it, the cube centred on the clicked sample
    // and dragged by 14 and 6 samples along x and y (20 pixels right and 4 down).
    EXPECT_EQ(file.pictures[0].ITERMIN, 10);
    EXPECT_EQ(file.pictures[0].ITERMAX, 22);
    const std::optional<PointSample> clicked =
        sample_at(preset(1), screen_layout(639, 479), p.x, p.y);
    ASSERT_TRUE(clicked);
    PictureParams centred = centre_view(preset(1), clicked->at, 238).view;
    const PictureParams dragged = shift_view(centred, {14, 6, 0}, 238).view;
    EXPECT_EQ(file.pictures[0].XBEG_R, dragged.XBEG_R);
    EXPECT_EQ(file.pictures[0].YBEG_R, dragged.YBEG_R);
    EXPECT_EQ(file.pictures[0].ZBEG_R, dragged.ZBEG_R);
    const std::vector<std::string> numbers = view_lines(file.pictures[0]);
    ASSERT_EQ(last_strip.size(), static_cast<std::size_t>(kStatusLines));
    EXPECT_EQ(last_strip[0], numbers[0]);
    EXPECT_EQ(last_strip[1], numbers[1]);

    child::Launch launch;
    launch.argv = {C3_RENDERBIN, "--pictures", "cubic3d-views.toml", "--picture", "1",
                   "--output",   "view.png"};
    launch.dir = dir;
    const child::Result r = child::run(launch, dir);
    ASSERT_EQ(r.exit, 0) << r.err;
    const PngImage png = read_png(child::slurp(dir + "/view.png"));
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.w, 640u);
    ASSERT_EQ(png.h, 480u);
    // All but the bottom text row, where the time line shows real time there.
    const std::size_t rows = 480 - 9;
    const std::vector<std::uint8_t>& got = marked.at(saved);
    ASSERT_EQ(got.size(), png.pix.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + rows * 640, png.pix.begin()));
    EXPECT_GT(
        std::count_if(got.begin(), got.end(), [](std::uint8_t c) { return c != 0 && c != 10; }),
        1000);
}

// A walk with the turning keys: turns about every axis both ways, another
// parameter fixed, moves along the turned axes; the screen it ends on is
// the render tool's picture of the view it saved, which is turned, and a
// turn and Backspace bring back the screen before exactly.
TEST_F(ExploreMode, ATurnedWalkEndsAtTheRenderToolsPictureOfTheSavedView) {
    watch();
    keys({chr('z'), chr('x'), chr('y'), chr('X')});
    const std::uint64_t turned = mark();
    keys({chr('Z'), chr('\b')});
    const std::uint64_t back = mark();
    keys({chr('Y'), chr('4'), chr('2'), ext(77), chr('}'), ext(81), chr('x')});
    keys({chr('s')});
    const std::uint64_t saved = mark();
    keys({chr('\x1b')});
    EXPECT_EQ(run_cubic({"cubic3d", "--explore", "--picture", "1"}), 0);
    EXPECT_EQ(marked.at(back), marked.at(turned));
    EXPECT_TRUE(messages.contains("turned: Im b upright (x +Re b, y -Re a)"));
    EXPECT_TRUE(messages.contains("fixed: Im a at -0.0112, Im b along y"));
    EXPECT_TRUE(messages.contains("Im b is fixed already"));
    EXPECT_TRUE(messages.contains("saved view 1 to cubic3d-views.toml"));

    const PictureFile file = read_picture_file(dir + "/cubic3d-views.toml");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.pictures.size(), 1u);
    EXPECT_EQ(fixed_param(file.pictures[0].axes), Param::ImA);
    EXPECT_NE(child::slurp(dir + "/cubic3d-views.toml").find("\naxes = \""), std::string::npos);
    child::Launch launch;
    launch.argv = {C3_RENDERBIN, "--pictures", "cubic3d-views.toml", "--picture", "1",
                   "--output",   "view.png"};
    launch.dir = dir;
    const child::Result r = child::run(launch, dir);
    ASSERT_EQ(r.exit, 0) << r.err;
    const PngImage png = read_png(child::slurp(dir + "/view.png"));
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.w, 640u);
    ASSERT_EQ(png.h, 480u);
    const std::size_t rows = 480 - 9;  // the time line below shows real time
    const std::vector<std::uint8_t>& got = marked.at(saved);
    ASSERT_EQ(got.size(), png.pix.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + rows * 640, png.pix.begin()));
    EXPECT_GT(
        std::count_if(got.begin(), got.end(), [](std::uint8_t c) { return c != 0 && c != 10; }),
        1000);
}

// S on a views file that is no picture file: the strip says so, the bell
// rings and the file keeps every byte; a second S still finds it so.
TEST_F(ExploreMode, SaveLeavesAFileThatIsNoPictureFileAlone) {
    const std::string mine = "# my notes\nnot = [toml\n";
    { std::ofstream(dir + "/cubic3d-views.toml") << mine; }
    watch();
    keys({ext(77), chr('s'), chr('s'), chr('\x1b')});
    EXPECT_EQ(run_cubic({"cubic3d", "--explore", "--picture", "2"}), 0);
    EXPECT_EQ(child::slurp(dir + "/cubic3d-views.toml"), mine);
    bool said = false;
    for (const std::string& m : messages) {
        said = said || m.starts_with(
                           "not saved: cubic3d-views.toml is not a picture file, "
                           "left alone (cubic3d-views.toml:2:");
    }
    EXPECT_TRUE(said);
    EXPECT_EQ(headless_bells().size(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

// A key during a drawing stops it after the slice at hand, and the keys
// that came meanwhile are applied together: three presses of Right during
// the first drawing, one more drawing, of the view three squares on.
TEST_F(ExploreMode, KeysDuringADrawingStopItAndAreTakenTogether) {
    int polls = 0;
    std::vector<std::uint8_t> screen;
    headless_on_poll([&](std::uint64_t now) {
        // The polls after the slices of the first drawing, all at time 0.
        if (now == 0 && ++polls == 20) {
            headless_keys(0, {0, 77, 0, 77, 0, 77});
        }
        if (now == 500 && screen.empty()) {
            screen = screen_now();
        }
    });
    headless_key(1000, 's');
    headless_key(1100, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "--explore"}), 0);
    const PictureFile file = read_picture_file(dir + "/cubic3d-views.toml");
    ASSERT_EQ(file.error, "");
    PictureParams want = preset(1);
    for (int i = 0; i < 3; ++i) {
        want = move_view(want, ViewAxis::ReA, +1, false, 238).view;
    }
    EXPECT_EQ(file.pictures.at(0), want);
    // Each drawing polls after each of its 238 slices: the first one stopped
    // after 20, the second went through, and there was no third.
    EXPECT_GE(polls, 20 + 238);
    EXPECT_LT(polls, 20 + 238 + 20);
    // The screen then is that view drawn whole.
    const Layout l = screen_layout(639, 479);
    CanvasImage image(640, 480);
    auto maps = std::make_unique<SweepBuffers>();
    const Picture pic = make_picture(want, l);
    canvas_text(image.canvas(), 10, 0, 0, "Bild 1");
    axis_draw(pic, image.canvas());
    draw_picture_by(reference_slice, pic, maps->on(image.canvas()));
    time_line(image.canvas(), 10, 0);
    EXPECT_EQ(screen, image.pix);
}

// A key that changes nothing (H, an unknown key) stops a drawing too, and
// the view is then drawn again, whole.
TEST_F(ExploreMode, AKeyThatChangesNothingStillLeavesTheViewWhole) {
    int polls = 0;
    std::vector<std::uint8_t> screen;
    headless_on_poll([&](std::uint64_t now) {
        if (now == 0 && ++polls == 20) {
            headless_keys(0, {'q', 'h'});
        }
        if (now == 500 && screen.empty()) {
            screen = screen_now();
        }
    });
    headless_key(1000, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "--explore", "--picture", "4"}), 0);
    const Layout l = screen_layout(639, 479);
    CanvasImage image(640, 480);
    auto maps = std::make_unique<SweepBuffers>();
    const Picture pic = make_picture(preset(4), l);
    canvas_text(image.canvas(), 10, 0, 0, "Bild 4");
    axis_draw(pic, image.canvas());
    draw_picture_by(reference_slice, pic, maps->on(image.canvas()));
    time_line(image.canvas(), 10, 0);
    EXPECT_EQ(screen, image.pix);
    EXPECT_EQ(headless_bells().size(), 1u);
}

// The strip names the sample under the pointer once the view is drawn, and
// nothing off the picture's points.
TEST_F(ExploreMode, TheStripReadsOutTheSampleUnderThePointer) {
    const PointerAt at = surface_point();
    std::map<std::uint64_t, std::string> seen;
    headless_on_poll([&](std::uint64_t now) {
        if (strip_lines().size() == kStatusLines) {
            seen[now / 100] = strip_lines()[2];
        }
    });
    headless_pointer(1000, at);
    headless_pointer(2000, PointerAt{2, 470});
    headless_pointer(3000, std::nullopt);
    headless_key(4000, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "--explore"}), 0);
    const std::optional<PointSample> s = sample_at(preset(1), screen_layout(639, 479), at.x, at.y);
    ASSERT_TRUE(s);
    EXPECT_EQ(seen.at(15), pointer_line(s, preset(1)));
    EXPECT_NE(seen.at(15).find("  Im b 0"), std::string::npos);
    EXPECT_EQ(seen.at(25), "");
    EXPECT_EQ(seen.at(35), "");
}

// J opens the Julia panel beside the picture: the portable panel of the
// sample under the pointer, by the view's rule, with both critical counts
// in the strip's line below the others; it follows the pointer, keeps its
// sample while the pointer is over no point, follows the view's rule, and
// a move during its drawing stops it for the sample that came. J again
// closes it.
TEST_F(ExploreMode, TheJuliaPanelFollowsThePointer) {
    const Layout l = screen_layout(639, 479);
    const PointerAt p1 = surface_point();
    const PointerAt p2{p1.x - 30, p1.y + 20};
    const std::optional<PointSample> s1 = sample_at(preset(1), l, p1.x, p1.y);
    const std::optional<PointSample> s2 = sample_at(preset(1), l, p2.x, p2.y);
    const std::optional<PointSample> s3 = sample_at(preset(1), l, p2.x + 3, p2.y);
    ASSERT_TRUE(s1 && s2 && s3);
    ASSERT_NE(julia_sample_of(*s1), julia_sample_of(*s2));
    const auto panel_of = [&](const PointSample& s, const PictureParams& v) {
        return julia_panel_portable(julia_rule(v), julia_sample_of(s), julia_region_default(16),
                                    480, 480);
    };
    std::map<std::uint64_t, PanelImage> panels;
    std::map<std::uint64_t, std::vector<std::string>> strips;
    std::vector<PanelImage> shown;  // every image the panel was given, in order
    std::uint64_t version = panel_version();
    bool moved = false;
    headless_on_poll([&](std::uint64_t now) {
        if (panel_version() != version) {
            version = panel_version();
            shown.push_back(panel_image());
        }
        // A poll of the panel's drawing for p2 (the strip tells its sample
        // before it is drawn): the pointer moves on.
        if (!moved && pointer_at() == p2 && strip_lines().size() == kStatusLines + 1 &&
            strip_lines()[2] == pointer_line(s2, preset(1))) {
            moved = true;
            pointer_moved(PointerAt{p2.x + 3, p2.y});
        }
        panels[now / 100] = panel_is_open() ? panel_image() : PanelImage(1, 1);
        strips[now / 100] = strip_lines();
    });
    headless_pointer(1000, p1);
    headless_key(1500, 'j');
    headless_pointer(2000, std::nullopt);
    headless_pointer(3000, p2);
    headless_key(4000, 'i');  // the limit doubled: the same sample by another rule
    headless_key(5000, 'J');
    headless_key(6000, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "--explore"}), 0);

    EXPECT_EQ(panels.at(12), PanelImage(1, 1)) << "closed before J";
    EXPECT_TRUE(panels.at(17) == panel_of(*s1, preset(1)));
    ASSERT_EQ(strips.at(17).size(), static_cast<std::size_t>(kStatusLines) + 1);
    EXPECT_EQ(strips.at(17)[kStatusLines], julia_line(s1, preset(1)));
    EXPECT_EQ(strips.at(17)[2], pointer_line(s1, preset(1)));
    // Off the points: the same sample, in the panel and in the strip.
    EXPECT_TRUE(panels.at(25) == panel_of(*s1, preset(1)));
    EXPECT_EQ(strips.at(25)[2], pointer_line(s1, preset(1)));
    // The move that came during the drawing for p2: p2's panel was never
    // shown, the sample that came is.
    EXPECT_TRUE(panels.at(35) == panel_of(*s3, preset(1)));
    EXPECT_TRUE(moved);
    for (const PanelImage& img : shown) {
        EXPECT_FALSE(img == panel_of(*s2, preset(1)));
    }
    PictureParams doubled = preset(1);
    doubled.ITERMAX = 22;
    EXPECT_TRUE(panels.at(45) == panel_of(*s3, doubled));
    EXPECT_EQ(strips.at(45)[kStatusLines], julia_line(s3, doubled));
    EXPECT_EQ(panels.at(55), PanelImage(1, 1)) << "closed again";
    EXPECT_EQ(strips.at(55).size(), static_cast<std::size_t>(kStatusLines));
    EXPECT_EQ(strips.at(55).back(), "Julia set closed");
}

// E in the picture cycle explores the picture on the screen, with the
// strip and the pointer, and Esc there comes back to the cycle, which draws
// the picture again as before and goes on from it.
TEST_F(ExploreMode, EInTheCycleExploresThePictureAndEscComesBack) {
    std::map<std::uint64_t, std::vector<std::uint8_t>> screens;
    std::map<std::uint64_t, std::vector<std::string>> strips;
    std::map<std::uint64_t, bool> input;
    std::map<std::uint64_t, std::string> shared;
    // What the last poll of each second saw: the cycle polls only while
    // it draws and beeps.
    headless_on_poll([&](std::uint64_t now) {
        const std::uint64_t t = now / 1000;
        screens[t] = screen_now();
        strips[t] = strip_lines();
        input[t] = pointer_input_on();
        shared[t] = headless_shared_view();
    });
    headless_key(1000, '\r');
    headless_key(2000, 'e');
    headless_keys(3000, {0, 77});
    headless_key(4000, 27);
    headless_key(5000, '\r');
    headless_key(6000, 27);
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    EXPECT_TRUE(strips.at(1).empty());
    EXPECT_FALSE(input.at(1));
    ASSERT_EQ(strips.at(2).size(), static_cast<std::size_t>(kStatusLines));
    EXPECT_EQ(strips.at(2)[0], view_lines(preset(2))[0]);
    EXPECT_EQ(strips.at(3).back(), "Re a +0.252");
    EXPECT_TRUE(input.at(3));
    EXPECT_EQ(shared.at(3),
              view_address(move_view(preset(2), ViewAxis::ReA, +1, false, 238).view, 2));
    EXPECT_TRUE(strips.at(4).empty());
    EXPECT_FALSE(input.at(4));
    EXPECT_EQ(headless_shared_view(), "");
    // Picture 2 again, as it was before E; then Enter goes on to picture 3.
    EXPECT_EQ(screens.at(4), screens.at(1));
    EXPECT_NE(screens.at(5), screens.at(4));
    EXPECT_EQ(std::count_if(headless_tones().begin(), headless_tones().end(),
                            [](const HeadlessTone& t) { return t.hz == 440; }),
              4);
}

// Esc from explore mode with the Julia panel open closes the panel too:
// the picture cycle's window has neither strip nor panel.
TEST_F(ExploreMode, EscBackToTheCycleClosesTheJuliaPanel) {
    std::map<std::uint64_t, bool> open;
    std::map<std::uint64_t, std::size_t> lines;
    headless_on_poll([&](std::uint64_t now) {
        open[now / 1000] = panel_is_open();
        lines[now / 1000] = strip_lines().size();
    });
    headless_key(1000, 'e');
    headless_key(2000, 'j');
    headless_key(3000, 27);
    headless_key(4000, 27);
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    EXPECT_FALSE(open.at(1));
    EXPECT_TRUE(open.at(2));
    EXPECT_EQ(lines.at(2), static_cast<std::size_t>(kStatusLines) + 1);
    EXPECT_FALSE(open.at(3));
    EXPECT_EQ(lines.at(3), 0u);
}

// --view starts explore mode at the view of its text, an address or the
// lines of a table, with the caption's number it names (else --picture's,
// else 1): S saves exactly that view. Home comes back to it.
TEST_F(ExploreMode, ViewStartsAtTheViewOfItsText) {
    PictureParams v = zoom_view(preset(6), true, 238).view;
    v.ITERMIN = 20;
    std::vector<std::uint8_t> caption;
    headless_on_poll([&](std::uint64_t now) {
        if (now == 500 && caption.empty()) {
            const std::vector<std::uint8_t> s = screen_now();
            for (int y = 0; y < 8; ++y) {
                caption.insert(caption.end(), s.begin() + y * 640, s.begin() + y * 640 + 48);
            }
        }
    });
    keys({ext(77), ext(71), chr('s'), chr('\x1b')});
    EXPECT_EQ(run_cubic({"cubic3d", "--view", view_address(v, 12)}), 0);
    PictureFile file = read_picture_file(dir + "/cubic3d-views.toml");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.pictures.size(), 1u);
    EXPECT_EQ(file.pictures[0], v);
    EXPECT_NE(child::slurp(dir + "/cubic3d-views.toml").find(" from Bild 12 "), std::string::npos);
    CanvasImage twelve(48, 8);
    canvas_text(twelve.canvas(), 10, 0, 0, "Bild 12");
    EXPECT_EQ(caption, twelve.pix);

    reset_program();
    fs::remove(dir + "/cubic3d-views.toml");
    at = 1000;
    keys({chr('s'), chr('\x1b')});
    EXPECT_EQ(run_cubic({"cubic3d", "--picture", "3", "--view", picture_keys_text(v)}), 0);
    file = read_picture_file(dir + "/cubic3d-views.toml");
    ASSERT_EQ(file.pictures.size(), 1u);
    EXPECT_EQ(file.pictures[0], v);
    EXPECT_NE(child::slurp(dir + "/cubic3d-views.toml").find(" from Bild 3 "), std::string::npos);

    reset_program();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_cubic({"cubic3d", "--view", "re_a = 1\nedge = 2"}), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("--view:1: picture 1: ", 0), 0u);
    EXPECT_EQ(headless_close_count(), 0);
}

// What a key of the back end's own did (F12 saved the screen) shows as the
// message, until the next key says what it did.
TEST_F(ExploreMode, TheBackEndsNoteIsTheMessage) {
    std::map<std::uint64_t, std::string> said;
    headless_on_poll([&](std::uint64_t now) {
        if (now == 1000 && !said.contains(10)) {
            strip_note("screen saved to cubic3d-0001.png");
        }
        if (strip_lines().size() == kStatusLines) {
            said[now / 100] = strip_lines().back();
        }
    });
    headless_keys(2000, {0, 77});
    headless_key(3000, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "--explore"}), 0);
    EXPECT_EQ(said.at(15), "screen saved to cubic3d-0001.png");
    EXPECT_EQ(said.at(25), "Re a +0.252");
}

// A view drawn within a display refresh is shown whole: while it is drawn
// the window keeps showing the view before, and then shows the new one,
// never a frame in between. One that takes longer shows as it grows. The
// refresh is set far above or below the drawing's time, so that the test
// does not depend on how fast the machine is.
TEST_F(ExploreMode, AViewIsShownWholeWithinARefreshAndGrowsAfterIt) {
    for (const std::int32_t refresh_us : {1'000'000'000, 0}) {
        SCOPED_TRACE(refresh_us);
        reset_program();
        screen_custom(400, 120);
        headless_set_refresh_us(refresh_us);
        std::map<std::uint64_t, std::set<std::uint64_t>> shown;  // by virtual time
        std::map<std::uint64_t, std::uint64_t> drawn;            // the framebuffer's version
        headless_on_poll([&](std::uint64_t now) {
            shown[now].insert(headless_shown_version());
            drawn[now] = screen_version();
        });
        headless_keys(1000, {0, 77});
        headless_key(2000, 27);
        EXPECT_EQ(run_cubic({"cubic3d", "--explore", "--picture", "6"}), 0);
        const std::uint64_t before = *shown.at(500).begin();
        const std::uint64_t after = *shown.at(1500).begin();
        EXPECT_EQ(before, drawn.at(500));
        EXPECT_EQ(after, drawn.at(1500));
        if (refresh_us > 0) {
            EXPECT_EQ(shown.at(1000), (std::set<std::uint64_t>{before, after}));
        } else {
            // The slices the pattern draws (7 of the 58: 0 ... 4, and 56
            // and 57 where it starts again) show one after the other.
            EXPECT_GE(shown.at(1000).size(), 7u);
        }
    }
}

// The render tool's picture of each view, as picture 1 of a file of its own
// (so that the caption is "Bild 1"), all but the bottom text row, where the
// tool's time line shows real time.
std::vector<std::vector<std::uint8_t>> rendered(const std::string& dir,
                                                const std::vector<PictureParams>& views) {
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const PictureParams& v : views) {
        { std::ofstream(dir + "/played.toml") << "[[picture]]\n" << picture_keys_text(v) << "\n"; }
        child::Launch launch;
        launch.argv = {C3_RENDERBIN, "--pictures", "played.toml", "--picture",
                       "1",          "--output",   "played.png"};
        launch.dir = dir;
        const child::Result r = child::run(launch, dir);
        EXPECT_EQ(r.exit, 0) << r.err;
        const PngImage png = read_png(child::slurp(dir + "/played.png"));
        EXPECT_TRUE(png.ok);
        pictures.emplace_back(png.pix.begin(), png.pix.end() - 9 * 640);
    }
    return pictures;
}

// P plays Im b up by one sample step a view and Shift+P down. At every poll
// of a play (where the back end would save the screen for F12) the screen
// is the render tool's picture of the view that the page's address then
// carries, whole. A key stops the play at the view on the screen. The play
// back comes over the views shown before from the kept screens, without a
// drawing (a drawing polls after every one of its 238 slices), and draws
// the views beyond the start. Each play is one move: Backspace goes back
// to where the second began, and S saves that view.
TEST_F(ExploreMode, APlayShowsEveryViewWholeAndComesBackFromTheKeptScreens) {
    std::map<std::string, std::vector<std::uint8_t>> screens;  // by the address
    std::vector<std::string> order;                            // the views shown, in turn
    std::vector<int> polls;                                    // the polls before each was shown
    int since = 0;
    int changed = 0;  // polls where a view's screen was not its first one
    std::uint64_t shown = 0;
    headless_on_poll([&](std::uint64_t) {
        ++since;
        const std::vector<std::string>& strip = strip_lines();
        if (strip.size() != kStatusLines || !strip.back().starts_with("Im b playing")) {
            since = 0;
            return;
        }
        const std::vector<std::uint8_t> now = screen_now();
        const auto [it, fresh] = screens.try_emplace(headless_shared_view(), now);
        changed += !fresh && it->second != now ? 1 : 0;
        if (headless_shown_version() != shown) {
            shown = headless_shown_version();
            order.push_back(headless_shared_view());
            polls.push_back(std::exchange(since, 0));
        }
    });
    headless_key(1000, 'p');
    headless_key(1090, ' ');  // after some six views of 17 ms each
    headless_key(1500, 'P');
    headless_key(1660, 'p');
    headless_key(2000, '\b');
    headless_key(2100, 's');
    headless_key(2200, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "--explore"}), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(headless_bells().empty());

    // Im b at each view shown, in steps of 43 units: up from 0 to the top,
    // down to below 0.
    std::vector<int> steps;
    std::vector<PictureParams> views;
    for (const std::string& address : order) {
        const PictureParams v = read_view(address).view;
        PictureParams at_zero = v;
        at_zero.TBEG_R = Units{0};
        EXPECT_EQ(at_zero, preset(1));
        steps.push_back(v.TBEG_R.units / 43);
        EXPECT_EQ(v.TBEG_R.units % 43, 0);
        views.push_back(v);
    }
    ASSERT_GE(steps.size(), 8u);
    const int top = *std::max_element(steps.begin(), steps.end());
    ASSERT_GE(top, 4);
    const int bottom = steps.back();
    ASSERT_LE(bottom, -2);
    std::vector<int> want;
    for (int i = 0; i <= top; ++i) {
        want.push_back(i);
    }
    for (int i = top - 1; i >= bottom; --i) {
        want.push_back(i);
    }
    EXPECT_EQ(steps, want);
    // Drawn: the views up, and those below 0 on the way back; the ones in
    // between came from the kept screens.
    for (std::size_t i = 1; i < polls.size(); ++i) {
        const bool drawn = i <= static_cast<std::size_t>(top) || steps[i] < 0;
        if (drawn) {
            EXPECT_GE(polls[i], 238) << i << " " << ::testing::PrintToString(polls);
        } else {
            EXPECT_LE(polls[i], 10) << i;
        }
    }

    const PictureFile file = read_picture_file(dir + "/cubic3d-views.toml");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.pictures.size(), 1u);
    EXPECT_EQ(file.pictures[0].TBEG_R.units, 43 * top);

    // Each view once: those up to the top, then those below 0.
    std::vector<std::string> each;
    std::vector<PictureParams> distinct;
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (i <= static_cast<std::size_t>(top) || steps[i] < 0) {
            each.push_back(order[i]);
            distinct.push_back(views[i]);
        }
    }
    const std::vector<std::vector<std::uint8_t>> pictures = rendered(dir, distinct);
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const std::vector<std::uint8_t>& got = screens.at(each[i]);
        EXPECT_TRUE(std::equal(pictures[i].begin(), pictures[i].end(), got.begin())) << i;
    }
}

// At the end of the range the play stops by itself, says why and rings.
TEST_F(ExploreMode, APlayStopsByItselfAtTheEndOfTheRange) {
    // A step of 26 units (1.5 is 6144 units, over 238 samples), and 32767
    // the top of the range: four steps up to 32766, and not a fifth.
    PictureParams high = preset(4);
    high.TBEG_R = Units{32766 - 4 * 26};
    std::map<std::uint64_t, std::string> said;
    headless_on_poll([&](std::uint64_t now) {
        if (strip_lines().size() == kStatusLines) {
            said[now / 100] = strip_lines().back();
        }
    });
    headless_key(1000, 'p');
    headless_key(3000, 27);
    EXPECT_EQ(run_cubic({"cubic3d", "--view", view_address(high, 4)}), 0);
    EXPECT_EQ(said.at(25), "Im b stopped at 7.9995: refused: Im b would leave the range -8 ... 8");
    EXPECT_EQ(headless_bells().size(), 1u);
    EXPECT_EQ(read_view(headless_shared_view()).view.TBEG_R.units, 32766);
}

}  // namespace
