#include "params/flight.h"

#include <gtest/gtest.h>

#include <vector>

#include "params/picture_file.h"
#include "params/presets.h"

namespace {

PictureParams picture(double re_a, std::int16_t iter_max, bool filled, const char* slices) {
    PictureParams p = kPresets[0];
    p.XBEG_R = re_a;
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
        EXPECT_EQ(p.XBEG_R * 4096, re_a[f]) << "frame " << f;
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
    EXPECT_EQ(f1.XBEG_R * 4096, 2);  // 3 * 2/3
    EXPECT_EQ(f1.ITERMAX, 30);       // 10 + 30 * 2/3
    EXPECT_TRUE(f1.FILLED);
    const PictureParams f2 = flight_picture(three, 4, 2);
    EXPECT_EQ(f2.XBEG_R * 4096, 1);  // 3 - 6 * 1/3
    EXPECT_EQ(f2.ITERMAX, 30);       // 40 - 30 * 1/3
    EXPECT_FALSE(f2.FILLED);
    EXPECT_EQ(flight_picture(three, 4, 3), three[2]);
    // Halves are rounded away from zero, below zero too: 0 to -3 in two
    // steps is -1.5, which gives -2.
    const std::vector<PictureParams> down = {picture(0.0, 10, true, ""),
                                             picture(-3 / 4096.0, 10, true, "")};
    EXPECT_EQ(flight_picture(down, 3, 1).XBEG_R * 4096, -2);
    const std::vector<PictureParams> up = {picture(0.0, 10, true, ""),
                                           picture(3 / 4096.0, 10, true, "")};
    EXPECT_EQ(flight_picture(up, 3, 1).XBEG_R * 4096, 2);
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

TEST(Flight, FaultsSayWhichFrame) {
    const std::vector<PictureParams> one = {kPresets[2]};
    EXPECT_EQ(flight_fault(one, 1), std::nullopt);
    EXPECT_EQ(flight_picture(one, 3, 2), kPresets[2]);
    const std::vector<PictureParams> seven(kPresets.begin(), kPresets.end());
    EXPECT_EQ(flight_fault(seven, 2), std::nullopt);
    EXPECT_EQ(flight_fault(seven, 1),
              "a flight through 7 pictures needs at least 2 frames, the first and the last "
              "picture");
    // Re a from -7 (growing, edge 1) to 7 (falling, edge 7): at 3/4 of the
    // way it begins at 3.5 with an edge of 5.5, still growing, and reaches 9.
    PictureParams a = kPresets[0], b = kPresets[0];
    a.XBEG_R = -7;
    a.XDIR = 1;
    a.LEN_R = 1;
    b.XBEG_R = 7;
    b.XDIR = -1;
    b.LEN_R = 7;
    const std::vector<PictureParams> out = {a, b};
    const std::optional<std::string> fault = flight_fault(out, 5);
    ASSERT_TRUE(fault.has_value());
    EXPECT_TRUE(fault->starts_with("frame 3 of the flight leaves the 16-bit range: Re a reaches"))
        << *fault;
}
