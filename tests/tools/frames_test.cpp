#include "frames.h"

#include <gtest/gtest.h>

#include <string>

TEST(FramePattern, NamesFramesWithTheirNumber) {
    struct Case {
        const char* pattern;
        int n;
        const char* name;
    };
    for (const Case& c : {Case{"frames/%05d.png", 7, "frames/00007.png"},
                          Case{"frames/%05d.png", 123456, "frames/123456.png"},
                          Case{"f%d.png", 0, "f0.png"}, Case{"f%3d.png", 42, "f 42.png"},
                          Case{"100%%/%04d-%%.png", 12, "100%/0012-%.png"}, Case{"%1d", 5, "5"}}) {
        std::string error;
        const std::optional<FramePattern> p = frame_pattern(c.pattern, error);
        ASSERT_TRUE(p.has_value()) << c.pattern << ": " << error;
        EXPECT_EQ(frame_name(*p, c.n), c.name) << c.pattern;
    }
}

TEST(FramePattern, RefusesAnythingButOneNumberField) {
    struct Case {
        const char* pattern;
        const char* error;
    };
    const char* const kField = "must be %d, %Nd or %0Nd with N from 1 to 9 (%% for a % sign)";
    for (const Case& c : {
             Case{"frames.png",
                  "\"frames.png\" has no number field: frames need one, as in "
                  "frames/%05d.png"},
             Case{"100%%.png",
                  "\"100%%.png\" has no number field: frames need one, as in "
                  "frames/%05d.png"},
             Case{"%d-%d.png", "\"%d-%d.png\" has more than one number field: it takes one"},
             Case{"%05d/%03d.png",
                  "\"%05d/%03d.png\" has more than one number field: it takes one"},
             Case{"%s.png", kField},
             Case{"%05x.png", kField},
             Case{"%010d.png", kField},
             Case{"%0d.png", kField},
             Case{"%-5d.png", kField},
             Case{"frame%", kField},
         }) {
        std::string error;
        EXPECT_FALSE(frame_pattern(c.pattern, error).has_value()) << c.pattern;
        EXPECT_TRUE(error.ends_with(c.error)) << c.pattern << ": " << error;
    }
    EXPECT_TRUE(names_a_gif("out.gif"));
    EXPECT_TRUE(names_a_gif("100%.GIF"));
    EXPECT_TRUE(names_a_gif(".gif"));
    EXPECT_FALSE(names_a_gif("gif"));
    EXPECT_FALSE(names_a_gif("f%05d.png"));
    EXPECT_FALSE(names_a_gif("out.gif.png"));
}

TEST(FrameRange, TakesTwoNumbersInOrder) {
    std::string error;
    const std::optional<FrameRange> r = frame_range("3-17", error);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->first, 3);
    EXPECT_EQ(r->last, 17);
    EXPECT_TRUE(frame_range("5-5", error).has_value());
    EXPECT_FALSE(frame_range("9-2", error).has_value());
    EXPECT_EQ(error, "--frames 9-2 is reversed: the first frame comes first");
    for (const char* bad : {"3", "-4", "4-", "a-b", "1-2-3", " 1-2", "1--2", "1234567890-2"}) {
        EXPECT_FALSE(frame_range(bad, error).has_value()) << bad;
        EXPECT_TRUE(error.starts_with("--frames must be a number of frames N")) << bad;
    }
}

TEST(Progress, SaysHowFarAndHowLongStill) {
    EXPECT_EQ(progress_text("frame", 0, 240, 0.5), "frame 0 of 240");
    EXPECT_EQ(progress_text("frame", 12, 240, 6.0), "frame 12 of 240, 1:54 left");
    EXPECT_EQ(progress_text("slice", 1, 2048, 10.0), "slice 1 of 2048, 5:41:10 left");
    EXPECT_EQ(progress_text("frame", 240, 240, 100.0), "frame 240 of 240");
}

// The ending of a name as the format it asks for, in lower case; none for
// a name without one or with an ending that names no format.
TEST(AskedFormat, IsTheEndingOfTheName) {
    struct Case {
        const char* name;
        const char* format;
    };
    for (const Case& c :
         {Case{"bild.png", "png"}, Case{"a/b.c/BILD.JPG", "jpg"}, Case{"f%05d.gif", "gif"},
          Case{"x.tar.webp", "webp"}, Case{"bild", ""}, Case{"bild.txt", ""},
          Case{"dir.png/bild", ""}, Case{".png", ""}, Case{"bild.", ""}, Case{"-", ""}}) {
        EXPECT_EQ(asked_format(c.name), c.format) << c.name;
    }
}
