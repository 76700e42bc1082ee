#include "explore/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "params/getparams.h"
#include "params/picture.h"

namespace {

constexpr std::int16_t kPlen = 238;  // samples a side at 640 x 480

// A value in units of a 16-bit picture.
Units units(int n) {
    return {n};
}

// Picture 1: Re a, Im a from -1.25 (-5120 units), Re b from 1.25 down,
// edge 2.5 (10240 units): a step of 10240 / 238 = 43.03, rounded 43, and a
// tenth of the edge is 238 / 10 = 23.8, rounded 24 steps: 1032 units.
TEST(ExploreView, MovesByWholeSampleSteps) {
    const PictureParams p1 = preset(1);
    EXPECT_EQ(view_step(p1, kPlen), 43);
    EXPECT_EQ(tenth_steps(kPlen), 24);
    struct Case {
        ViewAxis axis;
        int sign;
        bool fine;
        Units PictureParams::*begin;
        Units want;
    };
    const Case cases[] = {
        {ViewAxis::ReA, +1, false, &PictureParams::XBEG_R, units(-5120 + 1032)},
        {ViewAxis::ReA, -1, false, &PictureParams::XBEG_R, units(-5120 - 1032)},
        {ViewAxis::ReA, +1, true, &PictureParams::XBEG_R, units(-5120 + 43)},
        {ViewAxis::ImA, -1, true, &PictureParams::YBEG_R, units(-5120 - 43)},
        // Re b falls along z in picture 1; up still means a larger Re b.
        {ViewAxis::ReB, +1, false, &PictureParams::ZBEG_R, units(5120 + 1032)},
        {ViewAxis::ImB, +1, false, &PictureParams::TBEG_R, units(1032)},
        {ViewAxis::ImB, -1, true, &PictureParams::TBEG_R, units(-43)},
    };
    for (const Case& c : cases) {
        const ViewChange m = move_view(p1, c.axis, c.sign, c.fine, kPlen);
        EXPECT_EQ(m.refused, "");
        EXPECT_EQ(m.view.*c.begin, c.want) << static_cast<int>(c.axis) << " " << c.sign;
        PictureParams rest = m.view;
        rest.*c.begin = p1.*c.begin;
        EXPECT_EQ(rest, p1) << "only the one value moves";
    }
}

// Moving on keeps every view inside 16 bits: the first refused move leaves
// the view as it was and says which axis would leave the range; the last
// accepted one still has its last sample inside it.
TEST(ExploreView, RefusesToLeaveTheRange) {
    struct Case {
        ViewAxis axis;
        int sign;
        const char* reason;
    };
    const Case cases[] = {
        {ViewAxis::ReA, +1, "Re a"}, {ViewAxis::ReA, -1, "Re a"}, {ViewAxis::ImA, +1, "Im a"},
        {ViewAxis::ReB, -1, "Re b"}, {ViewAxis::ImB, +1, "Im b"}, {ViewAxis::ImB, -1, "Im b"},
    };
    for (const Case& c : cases) {
        PictureParams v = preset(1);
        int moves = 0;
        for (;; ++moves) {
            const ViewChange m = move_view(v, c.axis, c.sign, false, kPlen);
            if (!m.refused.empty()) {
                EXPECT_EQ(m.view, v);
                EXPECT_NE(m.refused.find(std::string(c.reason) + " would leave the range"),
                          std::string::npos)
                    << m.refused;
                break;
            }
            v = m.view;
            ASSERT_LT(moves, 100);
        }
        EXPECT_GT(moves, 5);
        EXPECT_EQ(view_fault(v, kPlen), "");
        // One sample step at a time goes on a little further, never beyond.
        for (;;) {
            const ViewChange m = move_view(v, c.axis, c.sign, true, kPlen);
            if (!m.refused.empty()) {
                break;
            }
            v = m.view;
        }
        PictureParams at_screen = v;
        const FixedFrame f = frame_of(at_screen, kPlen);
        const std::int64_t first[4] = {f.XBEG, f.YBEG, f.ZBEG, f.TBEG};
        const std::int64_t step[4] = {f.XSTEP, f.YSTEP, f.ZSTEP, 0};
        const int k = static_cast<int>(c.axis);
        const std::int64_t last = first[k] + (kPlen - 1) * step[k];
        EXPECT_GE(std::min(first[k], last), -32768);
        EXPECT_LE(std::max(first[k], last), 32767);
        // A saved view must fit at every cube size a picture file allows,
        // and the widest is 230 samples a side: 229 steps of 10240 / 230 =
        // 44.5, rounded 45, reach 10305 units, 114 beyond the 237 steps of
        // 43 here. So the view stops within one step (43) of 114 units
        // short of the end it moved towards when that is the cube's far end,
        // and within one step of the range's end when it is the first
        // sample (and for Im b, which has no extent).
        const std::int32_t end = c.sign > 0 ? std::max(first[k], last) : std::min(first[k], last);
        const std::int32_t short_by = c.sign > 0 ? 32767 - end : end + 32768;
        const std::int32_t beyond = end != first[k] ? 114 : 0;
        EXPECT_GE(short_by, beyond) << c.reason << " " << c.sign;
        EXPECT_LT(short_by, beyond + 43) << c.reason << " " << c.sign;
    }
}

TEST(ExploreView, ImBIsRefusedWhereItFollowsReB) {
    const PictureParams p3 = preset(3);
    const ViewChange m = move_view(p3, ViewAxis::ImB, +1, false, kPlen);
    EXPECT_EQ(m.view, p3);
    EXPECT_NE(m.refused.find("twice Re b"), std::string::npos) << m.refused;
}

// Zoom in about the centre of picture 1: edge 5120, step 5120 / 238 = 21.5,
// rounded 22. The centre lies 118.5 steps of 43 from -5120, at -24.5; 118.5
// new steps below it is -2631.5, which is 113.1 new steps from -5120: 113
// steps, -2634. Out: edge 20480, step 86.05 rounded 86, -24.5 - 118.5 * 86
// = -10215.5 is -59.25 steps: -59, -10194.
TEST(ExploreView, ZoomsAboutTheCentreOntoTheLattice) {
    const PictureParams p1 = preset(1);
    const ViewChange in = zoom_view(p1, true, kPlen);
    ASSERT_EQ(in.refused, "");
    EXPECT_EQ(in.view.LEN_R, units(5120));
    EXPECT_EQ(in.view.XBEG_R, units(-2634));
    EXPECT_EQ(in.view.YBEG_R, units(-2634));
    // Re b falls: its centre is 5120 - 5095.5 = 24.5, and it mirrors Re a.
    EXPECT_EQ(in.view.ZBEG_R, units(2634));
    EXPECT_EQ(in.view.TBEG_R, units(0));
    const ViewChange out = zoom_view(p1, false, kPlen);
    ASSERT_EQ(out.refused, "");
    EXPECT_EQ(out.view.LEN_R, units(20480));
    EXPECT_EQ(out.view.XBEG_R, units(-10194));
    // Twice more would be 40960 units, beyond 8.
    const ViewChange far = zoom_view(out.view, false, kPlen);
    EXPECT_EQ(far.view, out.view);
    EXPECT_NE(far.refused.find("edge would reach 8"), std::string::npos) << far.refused;
}

// A step that divides the old one keeps every old sample: picture 1 moved to
// an edge of 238 * 44 units has a step of 44; zoomed in, 22, and every old
// sample is a new one.
TEST(ExploreView, ZoomInKeepsTheCoarserSamples) {
    PictureParams v = preset(1);
    v.LEN_R = units(238 * 44);
    const ViewChange in = zoom_view(v, true, kPlen);
    ASSERT_EQ(in.refused, "");
    EXPECT_EQ(view_step(in.view, kPlen), 22);
    const std::int64_t offsets[3] = {in.view.XBEG_R.units - v.XBEG_R.units,
                                     in.view.YBEG_R.units - v.YBEG_R.units,
                                     in.view.ZBEG_R.units - v.ZBEG_R.units};
    for (const std::int64_t d : offsets) {
        EXPECT_EQ(d % 22, 0) << d;
    }
}

// Picture 5's edge is 0.07, 287 units: a step of 287 / 238 = 1.2, rounded 1.
// Halved, 144 units still give 0.6, rounded 1; halved again, 72 would give
// 0.3, rounded 0: the finest step of 16 bits. The view goes on at 32 bits,
// every value times 2^16 exactly, 144 x 2^16 units halved; at 32 bits 16
// halvings in all, down to 144 units again, then 32 at 64 bits, and then
// the zoom is refused. About a point the same.
TEST(ExploreView, ZoomsOnAtTheNextWidthUntil64BitsEnd) {
    const PictureParams p5 = preset(5);
    const ViewChange once = zoom_view(p5, true, kPlen);
    ASSERT_EQ(once.refused, "");
    EXPECT_EQ(once.view.LEN_R, units(144));
    EXPECT_EQ(once.view.precision, 16);
    const ViewChange twice = zoom_view(once.view, true, kPlen);
    ASSERT_EQ(twice.refused, "");
    EXPECT_EQ(twice.view.precision, 32);
    EXPECT_EQ(twice.view.LEN_R, units(72 << 16));
    // The centre kept as at 16 bits, on the lattice through the old first
    // sample: the old step 1 is 65536 new units, the new step 19826.
    PictureParams wide = picture_at_width(once.view, 32);
    EXPECT_EQ((twice.view.XBEG_R.units - wide.XBEG_R.units) % 19826, 0);
    EXPECT_EQ(twice.view.TBEG_R, wide.TBEG_R);

    PictureParams v = once.view;
    int zooms = 0;
    std::string refused;
    for (;;) {
        const ViewChange z = zoom_view(v, true, kPlen);
        if (!z.refused.empty()) {
            refused = z.refused;
            break;
        }
        ASSERT_EQ(view_fault(z.view, kPlen), "");
        EXPECT_GE(z.view.precision, v.precision);
        v = z.view;
        ++zooms;
    }
    EXPECT_EQ(zooms, 16 + 32);
    EXPECT_EQ(v.precision, 64);
    EXPECT_EQ(v.LEN_R, units(144));
    EXPECT_EQ(view_step(v, kPlen), 1);
    EXPECT_EQ(refused,
              "refused: the step between samples would be below 2^-60, the finest of 64 bits, "
              "the widest arithmetic there is");
    const ViewChange about = zoom_view_about(v, true, {10, 20, 30}, kPlen);
    EXPECT_EQ(about.view, v);
    EXPECT_EQ(about.refused, refused);
    // The sample under the pointer stays across the change of width.
    const SampleIndex at{10, 20, 30};
    const ViewChange wider = zoom_view_about(once.view, true, at, kPlen);
    ASSERT_EQ(wider.refused, "");
    PictureParams a = wide, b = wider.view;
    const FixedFrame fa = frame_of(a, kPlen), fb = frame_of(b, kPlen);
    EXPECT_EQ(fa.XBEG + at.PX * fa.XSTEP, fb.XBEG + at.PX * fb.XSTEP);
    EXPECT_EQ(fa.ZBEG + at.PZ * fa.ZSTEP, fb.ZBEG + at.PZ * fb.ZSTEP);
}

// The wheel's zoom keeps the sample under the pointer where it is: the
// same indices, the same a and b.
TEST(ExploreView, ZoomAboutAPointKeepsIt) {
    const PictureParams p1 = preset(1);
    const SampleIndex at{200, 50, 120};
    for (const bool in : {true, false}) {
        const ViewChange z = zoom_view_about(p1, in, at, kPlen);
        ASSERT_EQ(z.refused, "") << in;
        PictureParams a = p1, b = z.view;
        const FixedFrame fa = frame_of(a, kPlen);
        const FixedFrame fb = frame_of(b, kPlen);
        EXPECT_EQ(fa.XBEG + at.PX * fa.XSTEP, fb.XBEG + at.PX * fb.XSTEP);
        EXPECT_EQ(fa.YBEG + at.PY * fa.YSTEP, fb.YBEG + at.PY * fb.YSTEP);
        EXPECT_EQ(fa.ZBEG + at.PZ * fa.ZSTEP, fb.ZBEG + at.PZ * fb.ZSTEP);
        EXPECT_EQ(fb.LEN, in ? 5120 : 20480);
    }
}

// Picture 1: iter_max 11, iter_min 9. The limit doubled is 22 and the
// band's lower end stays at 9; halved it is 5, and the lower end comes down
// with it. The lower end moves by one, from 0 up to the limit.
TEST(ExploreView, TheBandsEndsWithinTheirRanges) {
    PictureParams v = preset(1);
    ViewChange up = iterations_view(v, true);
    EXPECT_EQ(up.view.ITERMAX, 22);
    EXPECT_EQ(up.view.ITERMIN, 9);
    ViewChange down = iterations_view(v, false);
    EXPECT_EQ(down.view.ITERMAX, 5);
    EXPECT_EQ(down.view.ITERMIN, 5);
    v.ITERMAX = 20000;
    v.ITERMIN = 10000;
    up = iterations_view(v, true);
    EXPECT_EQ(up.view.ITERMAX, 32767);
    EXPECT_EQ(up.view.ITERMIN, 10000);
    EXPECT_NE(iterations_view(up.view, true).refused, "");
    v.ITERMAX = 1;
    v.ITERMIN = 1;
    EXPECT_NE(iterations_view(v, false).refused, "");
    EXPECT_EQ(iterations_view(v, false).view, v);

    v = preset(1);
    EXPECT_EQ(lowest_view(v, true).view.ITERMIN, 10);
    EXPECT_EQ(lowest_view(v, false).view.ITERMIN, 8);
    EXPECT_EQ(lowest_view(v, true).view.ITERMAX, 11);
    v.ITERMIN = 11;
    EXPECT_NE(lowest_view(v, true).refused, "");
    EXPECT_EQ(lowest_view(v, true).view, v);
    v.ITERMIN = 0;
    EXPECT_NE(lowest_view(v, false).refused, "");
}

TEST(ExploreView, ColourStepAndRulesWithinTheirRanges) {
    PictureParams v;
    v = preset(1);
    EXPECT_EQ(colour_step_view(v, true).view.COLSTEP, 2);
    const ViewChange none = colour_step_view(v, false);
    EXPECT_EQ(none.view, v);
    EXPECT_NE(none.refused.find("at least 1"), std::string::npos);
    EXPECT_NE(filled_view(v).FILLED, v.FILLED);
    // O goes from -a to +a, both and b, and round to -a, changing nothing else.
    PictureParams o = v;
    for (const OrbitRule want :
         {OrbitRule::PlusA, OrbitRule::Both, OrbitRule::FromB, OrbitRule::MinusA}) {
        o = orbit_view(o);
        EXPECT_EQ(o.orbit, want);
        PictureParams same = o;
        same.orbit = v.orbit;
        EXPECT_EQ(same, v);
    }
}

// A pixel of the screen is half a sample along x and y on the top face
// (x = PX + PY, y = (PX - PY) / 2 - PZ), one along x or y on a side face,
// whose z goes down a sample a pixel and up half a sample for every pixel
// along the face.
TEST(ExploreView, TheFacesShiftBySamples) {
    const struct {
        CubeFace face;
        int dx, dy;
        SampleShift want;
    } cases[] = {
        {CubeFace::Top, 10, 0, {5, 5, 0}},   {CubeFace::Top, 0, 3, {3, -3, 0}},
        {CubeFace::Top, 3, 1, {3, 1, 0}},    {CubeFace::Top, -3, -1, {-3, -1, 0}},
        {CubeFace::Left, 4, 6, {4, 0, -4}},  {CubeFace::Left, 0, -5, {0, 0, 5}},
        {CubeFace::Right, 4, 6, {0, 4, -8}}, {CubeFace::Right, -6, 0, {0, -6, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(face_shift(c.face, c.dx, c.dy), c.want)
            << static_cast<int>(c.face) << " " << c.dx << "," << c.dy;
    }
}

// A shift keeps the lattice: the sample at index i is the sample at
// i + shift afterwards, with the same a and b, on every axis and either
// direction (picture 2 falls along all three). Centring puts a sample at
// index 118 on every axis; past the range's end the view stays.
TEST(ExploreView, ShiftsAndCentresKeepTheSamples) {
    for (const int n : {1, 2}) {
        PictureParams v = preset(n);
        const SampleShift by{7, -3, 11};
        PictureParams w = shift_view(v, by, kPlen).view;
        const FixedFrame f = frame_of(v, kPlen);
        const FixedFrame g = frame_of(w, kPlen);
        EXPECT_EQ(g.XBEG + (20 + by.PX) * g.XSTEP, f.XBEG + 20 * f.XSTEP) << n;
        EXPECT_EQ(g.YBEG + (20 + by.PY) * g.YSTEP, f.YBEG + 20 * f.YSTEP) << n;
        EXPECT_EQ(g.ZBEG + (20 + by.PZ) * g.ZSTEP, f.ZBEG + 20 * f.ZSTEP) << n;
        EXPECT_EQ(w.TBEG_R, v.TBEG_R);
        EXPECT_EQ(w.LEN_R, v.LEN_R);

        const SampleIndex at{200, 3, 150};
        w = centre_view(v, at, kPlen).view;
        const FixedFrame c = frame_of(w, kPlen);
        EXPECT_EQ(c.XBEG + 118 * c.XSTEP, f.XBEG + at.PX * f.XSTEP) << n;
        EXPECT_EQ(c.YBEG + 118 * c.YSTEP, f.YBEG + at.PY * f.YSTEP) << n;
        EXPECT_EQ(c.ZBEG + 118 * c.ZSTEP, f.ZBEG + at.PZ * f.ZSTEP) << n;
    }
    const PictureParams p1 = preset(1);
    const ViewChange far = shift_view(p1, {800, 0, 0}, kPlen);
    EXPECT_EQ(far.view, p1);
    EXPECT_EQ(far.refused, "refused: Re a would leave the range -8 ... 8");
}

}  // namespace

namespace {

// A sample of v by its indices: its four parameters, Re a to Im b.
std::array<std::int64_t, 4> sample_of(const PictureParams& v, int PX, int PY, int PZ) {
    const ViewAxes a = view_axes(v);
    const std::int64_t step = view_step(v, kPlen);
    std::array<std::int64_t, 4> s{};
    for (const ViewAxis p : {ViewAxis::ReA, ViewAxis::ImA, ViewAxis::ReB, ViewAxis::ImB}) {
        const int at = p == a.x ? PX : p == a.y ? PY : p == a.z ? PZ : 0;
        s[static_cast<std::size_t>(p)] = begin_units(v, p) + at * axis_dir(v, p) * step;
    }
    return s;
}

// The turnings of v: every view the turns reach, each once.
std::vector<PictureParams> turnings(const PictureParams& v) {
    std::vector<PictureParams> seen = {v};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (const CubeAxis about : {CubeAxis::X, CubeAxis::Y, CubeAxis::Z}) {
            const ViewChange c = turn_view(seen[i], about, +1, kPlen);
            EXPECT_EQ(c.refused, "");
            if (std::find(seen.begin(), seen.end(), c.view) == seen.end()) {
                seen.push_back(c.view);
            }
        }
    }
    return seen;
}

}  // namespace

// A quarter turn about z, worked out by hand on picture 1 (step 43, 238
// samples): x onto y, so Im a runs back along x from its last sample,
// -5120 + 237 x 43 = 5071, and Re a goes up along y as it went along x.
// Four turns one way, or one each way, come back exactly, about every axis.
TEST(ExploreView, TurnsComeBackExactly) {
    const PictureParams p1 = preset(1);
    const ViewChange z = turn_view(p1, CubeAxis::Z, +1, kPlen);
    ASSERT_EQ(z.refused, "");
    EXPECT_EQ(z.view.axes, (PictureAxes{Param::ImA, Param::ReA, Param::ReB}));
    EXPECT_EQ(z.view.YBEG_R, units(5071));
    EXPECT_EQ(z.view.YDIR, -1);
    EXPECT_EQ(z.view.XBEG_R, p1.XBEG_R);
    EXPECT_EQ(z.view.XDIR, 1);
    for (const int PX : {0, 17, 237}) {
        for (const int PY : {0, 100, 237}) {
            // Sample (PX, PY) of the turned view is (PY, 237 - PX) before.
            EXPECT_EQ(sample_of(z.view, PX, PY, 5), sample_of(p1, PY, 237 - PX, 5));
        }
    }
    for (const PictureParams& from :
         {p1, preset(5), turn_view(preset(2), CubeAxis::X, 1, kPlen).view}) {
        for (const CubeAxis about : {CubeAxis::X, CubeAxis::Y, CubeAxis::Z}) {
            for (const int sign : {+1, -1}) {
                PictureParams v = from;
                for (int k = 0; k < 4; ++k) {
                    const ViewChange c = turn_view(v, about, sign, kPlen);
                    ASSERT_EQ(c.refused, "");
                    EXPECT_EQ(c.view == from, k == 3);
                    v = c.view;
                }
                EXPECT_EQ(
                    turn_view(turn_view(from, about, sign, kPlen).view, about, -sign, kPlen).view,
                    from);
            }
        }
    }
}

// The turns reach the 24 ways the cube can stand, every parameter upright
// in 6 of them, and in each the cube's samples are those of the picture:
// its eight corners, the same points in another order.
TEST(ExploreView, TurnsReachAll24WaysWithTheSameSamples) {
    const PictureParams p1 = preset(1);
    const std::vector<PictureParams> all = turnings(p1);
    ASSERT_EQ(all.size(), 24u);
    const auto corners = [](const PictureParams& v) {
        std::vector<std::array<std::int64_t, 4>> c;
        for (const int PX : {0, 237}) {
            for (const int PY : {0, 237}) {
                for (const int PZ : {0, 237}) {
                    c.push_back(sample_of(v, PX, PY, PZ));
                }
            }
        }
        std::sort(c.begin(), c.end());
        return c;
    };
    int upright[4] = {};
    for (const PictureParams& v : all) {
        EXPECT_EQ(corners(v), corners(p1));
        EXPECT_EQ(fixed_param(v.axes), Param::ImB);
        ++upright[static_cast<int>(v.axes.z)];
    }
    EXPECT_EQ(upright[0], 8);
    EXPECT_EQ(upright[1], 8);
    EXPECT_EQ(upright[2], 8);
}

// Fixing another parameter keeps it at its middle sample, (238 - 1) / 2 =
// 118 steps in, and puts the one fixed before on its axis with its value
// at the middle sample: Re a fixed in picture 1 at -5120 + 118 x 43 =
// -46, Im b along x from -118 x 43 = -5074. Fixing the fixed one changes
// nothing; Im b twice Re b keeps Im b fixed.
TEST(ExploreView, FixesAnyParameter) {
    const PictureParams p1 = preset(1);
    const ViewChange c = fix_view(p1, ViewAxis::ReA, kPlen);
    ASSERT_EQ(c.refused, "");
    EXPECT_EQ(c.view.axes, (PictureAxes{Param::ImB, Param::ImA, Param::ReB}));
    EXPECT_EQ(c.view.XBEG_R, units(-46));
    EXPECT_EQ(c.view.TBEG_R, units(-5074));
    EXPECT_EQ(sample_of(c.view, 118, 3, 4), sample_of(p1, 118, 3, 4));
    EXPECT_EQ(fix_view(c.view, ViewAxis::ReA, kPlen).view, c.view);
    const ViewChange back = fix_view(c.view, ViewAxis::ImB, kPlen);
    EXPECT_EQ(back.view.axes, PictureAxes{});
    EXPECT_EQ(sample_of(back.view, 118, 9, 200), sample_of(p1, 118, 9, 200));
    EXPECT_EQ(fix_view(preset(3), ViewAxis::ReB, kPlen).refused,
              "refused: Im b is twice Re b in this picture (im_b_twice_re_b)");
}
