#include "platform/gif/gif.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <vector>

#include "support/gif_read.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 8, kH = 5;

GifPalette test_palette() {
    GifPalette p;
    for (std::size_t i = 0; i < p.size(); ++i) {
        p[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i),
                static_cast<std::uint8_t>(i)};
    }
    return p;
}

std::string temp_gif(const char* name) {
    return (fs::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".gif"))
        .string();
}

}  // namespace

// Three pictures: the second changes two pixels, the third one more; the
// file plays them back exactly, each frame only as large as its change.
TEST(Gif, PlaysBackEveryPictureFromTheChangedRectanglesAndLoops) {
    std::vector<std::uint8_t> a(kW * kH, 0);
    std::vector<std::uint8_t> b = a;
    b[1 * kW + 2] = 5;   // (2, 1)
    b[3 * kW + 6] = 15;  // (6, 3): the rectangle is x 2 ... 6, y 1 ... 3
    std::vector<std::uint8_t> c = b;
    c[4 * kW + 0] = 9;  // (0, 4) alone
    const std::string path = temp_gif("c3gif");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string error;
    {
        GifWriter g(f, kW, kH, test_palette());
        EXPECT_TRUE(g.add(a.data(), 4));
        EXPECT_TRUE(g.add(b.data(), 4));
        EXPECT_TRUE(g.add(c.data(), 203));
        EXPECT_TRUE(g.finish(error)) << error;
    }
    std::fclose(f);
    const GifPlayed p = gif_play(path);
    fs::remove(path);
    ASSERT_TRUE(p.read);
    EXPECT_EQ(p.w, kW);
    EXPECT_EQ(p.h, kH);
    EXPECT_TRUE(p.loops);
    ASSERT_EQ(p.colours, 32);  // the 16 colours, and room for the clear index
    EXPECT_EQ(p.palette[3 * 7 + 0], 7 * 16);
    EXPECT_EQ(p.palette[3 * 7 + 1], 255 - 7);
    ASSERT_EQ(p.screens.size(), 3u);
    EXPECT_EQ(p.screens[0], a);
    EXPECT_EQ(p.screens[1], b);
    EXPECT_EQ(p.screens[2], c);
    EXPECT_EQ(p.rect_pixels, (std::vector<int>{kW * kH, 5 * 3, 1}));
    EXPECT_EQ(p.delays, (std::vector<int>{4, 4, 203}));
}

// A picture that changes nothing is no frame: its time goes to the frame
// before.
TEST(Gif, AnUnchangedPictureLengthensTheFrameBefore) {
    std::vector<std::uint8_t> a(kW * kH, 1);
    const std::string path = temp_gif("c3gif1");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string error;
    {
        GifWriter g(f, kW, kH, test_palette());
        g.add(a.data(), 4);
        g.add(a.data(), 5);
        EXPECT_TRUE(g.finish(error)) << error;
    }
    std::fclose(f);
    const GifPlayed p = gif_play(path);
    fs::remove(path);
    EXPECT_EQ(p.delays, std::vector<int>{9});
}

// The delays at a frame rate add up to the seconds played, whatever 100 / fps.
TEST(Gif, DelaysAddUpToTheTimeAtAnyFrameRate) {
    struct Case {
        int fps;
        std::vector<int> first;  // the delays of the first frames, by hand
    };
    for (const Case& c : {Case{25, {4, 4, 4, 4}}, Case{30, {3, 4, 3, 3, 4, 3}},
                          Case{3, {33, 34, 33}}, Case{50, {2, 2}}, Case{7, {14, 15, 14, 14}}}) {
        std::vector<int> d;
        int total = 0;
        for (int i = 0; i < c.fps * 4; ++i) {
            d.push_back(gif_delay(i, c.fps));
            total += d.back();
        }
        EXPECT_EQ(total, 400) << c.fps << " fps";
        EXPECT_EQ(std::vector<int>(d.begin(), d.begin() + static_cast<long>(c.first.size())),
                  c.first)
            << c.fps << " fps";
    }
}

TEST(Gif, AFailedWriteSaysWhy) {
    std::vector<std::uint8_t> a(kW * kH, 2);
    std::string error;
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    {
        GifWriter g(full, kW, kH, test_palette());
        EXPECT_FALSE(g.finish(error));  // no frame yet
        EXPECT_EQ(error, "the animation has no frame");
    }
    {
        GifWriter g(full, kW, kH, test_palette());
        g.add(a.data(), 4);
        EXPECT_FALSE(g.finish(error));
        EXPECT_EQ(error, "No space left on device");
    }
    std::fclose(full);
}
