#include "params/flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "params/presets.h"

namespace {

// A real of a 16-bit picture, as units.
Units u(double r) {
    return {std::lround(r * 4096)};
}

PictureParams picture(double re_a, std::int16_t iter_max, bool filled, const char* slices) {
    PictureParams p = kPresets[0];
    p.XBEG_R = u(re_a);
    p.ITERMAX = iter_max;
    p.ITERMIN = 0;
    p.FILLED = filled;
    p.SLICES = slices;
    return p;
}

}  // namespace

// Five frames from picture A to picture B: Re a from -5120 to 0 (of 4096)
// in steps of 1280, iter_max from 11 to 20 by 9 / 4 a frame, rounded (13.25,
// 15.5, 17.75), and A's switch and pattern until B is reached.
TEST(Flight, NumbersMoveByEqualStepsAndSwitchesWaitForTheNextPicture) {
    const std::vector<PictureParams> two = {picture(-1.25, 11, true, ""),
                                            picture(0.0, 20, false, "*-")};
    const double re_a[] = {-5120, -3840, -2560, -1280, 0};
    const int iter_max[] = {11, 13, 16, 18, 20};
    for (int f = 0; f < 5; ++f) {
        const PictureParams p = flight_picture(two, 5, f);
        EXPECT_EQ(p.XBEG_R.units, re_a[f]) << "frame " << f;
        EXPECT_EQ(p.ITERMAX, iter_max[f]) << "frame " << f;
        EXPECT_EQ(p.FILLED, f < 4) << "frame " << f;
        EXPECT_EQ(p.SLICES, f < 4 ? "" : "*-") << "frame " << f;
    }
    EXPECT_EQ(flight_picture(two, 5, 0), two[0]);
    EXPECT_EQ(flight_picture(two, 5, 4), two[1]);
}

// Three pictures in four frames: the frames lie at 0, 2/3, 4/3 and 2 along
// them, so the middle picture is passed between frames 1 and 2, and frame 2
// already has its switch.
TEST(Flight, FramesGoThroughThePicturesAtAnEvenPace) {
    const std::vector<PictureParams> three = {picture(0.0, 10, true, ""),
                                              picture(3 / 4096.0, 40, false, ""),
                                              picture(-3 / 4096.0, 10, true, "")};
    const PictureParams f1 = flight_picture(three, 4, 1);
    EXPECT_EQ(f1.XBEG_R.units, 2);  // 3 * 2/3
    EXPECT_EQ(f1.ITERMAX, 30);      // 10 + 30 * 2/3
    EXPECT_TRUE(f1.FILLED);
    const PictureParams f2 = flight_picture(three, 4, 2);
    EXPECT_EQ(f2.XBEG_R.units, 1);  // 3 - 6 * 1/3
    EXPECT_EQ(f2.ITERMAX, 30);      // 40 - 30 * 1/3
    EXPECT_FALSE(f2.FILLED);
    EXPECT_EQ(flight_picture(three, 4, 3), three[2]);
    // Halves are rounded away from zero, below zero too: 0 to -3 in two
    // steps is -1.5, which gives -2.
    const std::vector<PictureParams> down = {picture(0.0, 10, true, ""),
                                             picture(-3 / 4096.0, 10, true, "")};
    EXPECT_EQ(flight_picture(down, 3, 1).XBEG_R.units, -2);
    const std::vector<PictureParams> up = {picture(0.0, 10, true, ""),
                                           picture(3 / 4096.0, 10, true, "")};
    EXPECT_EQ(flight_picture(up, 3, 1).XBEG_R.units, 2);
}

// The frames of a flight written as a picture file read back as the same
// pictures, so that any frame can be drawn alone.
TEST(Flight, FramesReadBackFromAPictureFile) {
    std::vector<PictureParams> frames;
    const std::vector<PictureParams> seven(kPresets.begin(), kPresets.end());
    for (int f = 0; f < 25; ++f) {
        frames.push_back(flight_picture(seven, 25, f));
    }
    const PictureFile back = parse_picture_file(picture_file_text(frames), "frames.toml");
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.pictures.size(), frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(back.pictures[f], frames[f]) << "frame " << f;
    }
}

// The ends of the cube along one axis, in fixed-point units, from a
// picture's begin, direction and edge: [begin, begin + edge] when the axis
// grows, [begin - edge, begin] when it falls.
struct Ends {
    long lo, hi;
};
Ends ends(Units begin, int dir, Units edge) {
    const long b = begin.units, e = edge.units;
    return dir < 0 ? Ends{b - e, b} : Ends{b, b + e};
}
std::vector<Ends> cube(const PictureParams& p) {
    return {ends(p.XBEG_R, p.XDIR, p.LEN_R), ends(p.YBEG_R, p.YDIR, p.LEN_R),
            ends(p.ZBEG_R, p.ZDIR, p.LEN_R)};
}

// Pictures 1 and 2 cover one cube, x and y run opposite ways: every frame
// between them covers it too, with picture 1's directions. Through all
// seven pictures every frame's cube lies between those of its two
// pictures, within the unit of rounding.
TEST(Flight, EveryFrameLiesBetweenItsTwoPictures) {
    const std::vector<PictureParams> one_two = {kPresets[0], kPresets[1]};
    for (int f = 0; f < 9; ++f) {
        const PictureParams p = flight_picture(one_two, 9, f);
        const std::vector<Ends> c = cube(p);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(c[axis].lo, -5120) << "frame " << f << " axis " << axis;
            EXPECT_EQ(c[axis].hi, 5120) << "frame " << f << " axis " << axis;
        }
        if (f < 8) {
            EXPECT_EQ(p.XDIR, 1);
            EXPECT_EQ(p.XBEG_R, u(-1.25));
        }
    }
    const std::vector<PictureParams> seven(kPresets.begin(), kPresets.end());
    constexpr int kFrames = 100;
    for (int f = 0; f < kFrames; ++f) {
        const std::size_t leg = static_cast<std::size_t>(f * 6 / (kFrames - 1));
        const std::vector<Ends> a = cube(seven[leg]);
        const std::vector<Ends> b = cube(seven[std::min<std::size_t>(leg + 1, 6)]);
        const std::vector<Ends> c = cube(flight_picture(seven, kFrames, f));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(c[axis].lo, std::min(a[axis].lo, b[axis].lo) - 1) << f << " " << axis;
            EXPECT_LE(c[axis].hi, std::max(a[axis].hi, b[axis].hi) + 1) << f << " " << axis;
        }
    }
}

// Each frame's value is rounded, halves away from zero, not the step: Im b
// from 0 to 1229 units (0.3) in three frames meets 614.5 halfway, which
// gives 615 whichever way the flight goes; below zero, -615.
TEST(Flight, BothWaysMeetInTheSameMiddleFrame) {
    for (const double im_b : {0.3, -0.3}) {
        PictureParams a = kPresets[0], b = kPresets[0];
        b.TBEG_R = u(im_b);
        const std::vector<PictureParams> there = {a, b}, back = {b, a};
        const PictureParams mid = flight_picture(there, 3, 1);
        EXPECT_EQ(mid, flight_picture(back, 3, 1));
        EXPECT_EQ(mid.TBEG_R.units, im_b > 0 ? 615 : -615);
    }
}

TEST(Flight, FaultsSayWhichFrame) {
    const std::vector<PictureParams> one = {kPresets[2]};
    EXPECT_EQ(flight_fault(one, 1), std::nullopt);
    EXPECT_EQ(flight_picture(one, 3, 2), kPresets[2]);
    const std::vector<PictureParams> seven(kPresets.begin(), kPresets.end());
    EXPECT_EQ(flight_fault(seven, 2), std::nullopt);
    EXPECT_EQ(flight_fault(seven, 1),
              "a flight through 7 pictures needs at least 2 frames, the first and the last "
              "picture");
    // Re a from [-7, -6] (growing, edge 1) to [0, 7] (falling from 7, edge
    // 7): each end moves by equal steps, so every frame stays in range.
    PictureParams a = kPresets[0], b = kPresets[0];
    a.XBEG_R = u(-7);
    a.XDIR = 1;
    a.LEN_R = u(1);
    b.XBEG_R = u(7);
    b.XDIR = -1;
    b.LEN_R = u(7);
    ASSERT_EQ(picture_range_fault(a), std::nullopt);
    ASSERT_EQ(picture_range_fault(b), std::nullopt);
    const std::vector<PictureParams> far = {a, b};
    for (const int frames : {2, 3, 5, 8, 13, 100}) {
        EXPECT_EQ(flight_fault(far, frames), std::nullopt) << frames << " frames";
    }
    // The rule Im b = 2 Re b holds until the next picture is reached: from
    // Re b up to 3.5 under it to Re b up to 7 without it, the frames on the
    // way carry Im b past 8.
    PictureParams twice = kPresets[2], plain = kPresets[0];
    twice.ZBEG_R = u(3.5 - 2.5);
    twice.ZDIR = 1;
    plain.ZBEG_R = u(7 - 2.5);
    plain.ZDIR = 1;
    ASSERT_EQ(picture_range_fault(twice), std::nullopt);
    ASSERT_EQ(picture_range_fault(plain), std::nullopt);
    const std::vector<PictureParams> out = {twice, plain};
    const std::optional<std::string> fault = flight_fault(out, 5);
    ASSERT_TRUE(fault.has_value());
    EXPECT_TRUE(
        fault->starts_with("frame 1 of the flight leaves the 16-bit range: Im b (twice "
                           "Re b) reaches"))
        << *fault;
}

// A flight keeps the cube's turning: pictures of other axes are refused;
// through two of the same axes the fixed parameter moves as Im b does when
// fixed, and Im b on an axis moves both ends of the cube along it. From Im
// b rising over [0, 1] (edge 1) to Im b falling from 2 over [1, 2], and
// Re a fixed from 0 to 1, the middle of 3 frames has Re a 0.5 and Im b
// over [0.5, 1.5], rising from 0.5.
TEST(Flight, KeepsTheAxesOfItsPictures) {
    PictureParams a = kPresets[0], b = kPresets[0];
    a.axes = b.axes = {Param::ImB, Param::ImA, Param::ReB};
    a.XBEG_R = u(0);
    b.XBEG_R = u(1);
    a.TBEG_R = u(0);
    b.TBEG_R = u(2);
    b.im_b_dir = -1;
    a.LEN_R = b.LEN_R = u(1);
    const std::vector<PictureParams> ab = {a, b};
    EXPECT_EQ(flight_fault(ab, 3), std::nullopt);
    const PictureParams mid = flight_picture(ab, 3, 1);
    EXPECT_EQ(mid.XBEG_R, u(0.5));
    EXPECT_EQ(mid.TBEG_R, u(0.5));
    EXPECT_EQ(mid.im_b_dir, 1);
    EXPECT_EQ(mid.axes, a.axes);
    const std::vector<PictureParams> other = {kPresets[0], kPresets[1], a};
    EXPECT_EQ(flight_fault(other, 9),
              "picture 3 has the axes \"im_b im_a re_b\", picture 1 \"re_a im_a re_b\": a flight "
              "goes through pictures of the same axes");
}

// A flight from a 16-bit picture to a 32-bit one runs at 32 bits, its
// first frame too, each frame's values whole units of 32 bits; at the
// last picture it is that picture. A flight on from there to a 64-bit
// picture runs at 64 bits from the 32-bit picture on.
TEST(Flight, BetweenWidthsAtTheWiderOne) {
    PictureParams deep = kPresets[4];
    deep = picture_at_width(deep, 32);
    deep.XBEG_R.units += 3;  // a value 16 bits do not hold
    PictureParams deeper = picture_at_width(deep, 64);
    deeper.XBEG_R.units += 5;
    const std::vector<PictureParams> three = {kPresets[4], deep, deeper};
    const PictureParams first = flight_picture(three, 5, 0);
    EXPECT_EQ(first.precision, 32);
    EXPECT_EQ(first, picture_at_width(kPresets[4], 32));
    const PictureParams mid = flight_picture(three, 5, 1);  // halfway to deep
    EXPECT_EQ(mid.precision, 32);
    // From 2867 * 2^16 to that plus 3, halfway rounded away from zero.
    EXPECT_EQ(mid.XBEG_R.units, 2867 * 65536 + 2);
    EXPECT_EQ(flight_picture(three, 5, 2), picture_at_width(deep, 64));
    const PictureParams late = flight_picture(three, 5, 3);
    EXPECT_EQ(late.precision, 64);
    EXPECT_EQ(late.XBEG_R.units, ((std::int64_t{2867} * 65536 + 3) << 32) + 3);  // 2.5 rounded up
    EXPECT_EQ(flight_picture(three, 5, 4), deeper);
    // Read back from a picture file, every frame is the same.
    std::vector<PictureParams> frames;
    for (int f = 0; f < 5; ++f) {
        frames.push_back(flight_picture(three, 5, f));
    }
    const PictureFile back = parse_picture_file(picture_file_text(frames), "frames.toml");
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.pictures, frames);
}
