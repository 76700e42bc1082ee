// The render tool's recordings as child processes: the GIF of the drawing
// against the PNG of the picture and against the picture cycle stopped
// after as many slices as each frame shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/sweep.h"
#include "support/child.h"
#include "support/gif_read.h"
#include "support/png_read.h"
#include "support/program.h"
#include "support/render_run.h"

namespace {

namespace fs = std::filesystem;

// The screen of a pass of picture n at w x h drawn here, with the drawing
// stopped after `slices` drawn slices, before the time line.
std::vector<std::uint8_t> pass_after(int n, int w, int h, int slices) {
    reset_program();
    screen_custom(w, h);
    PROGINIT();
    run_state.PICNUM = static_cast<std::int16_t>(n);
    DrawingContext ctx;
    picture_pass([&](const Picture& pic) {
        if (slices == 0) {
            return;  // the grid alone
        }
        const SweepTarget to{screen_canvas(), picture_state.AHIDE, *once_state.AHIDOLDPTR,
                             sweep_state};
        draw_picture(pic, to, ctx, [&](const SliceReport& r) {
            return r.drawn_slices >= slices ? SliceNext::Stop : SliceNext::Go;
        });
    });
    const std::uint8_t* p = screen_pixels();
    std::vector<std::uint8_t> screen(p, p + static_cast<std::size_t>(w) * h);
    PROGEXIT();
    return screen;
}

class RenderRecord : public RenderRun {};

}  // namespace

// Picture 1 at 640 x 480 draws all of its 238 slices: at 25 frames a second
// about 4 seconds of frames are one every 3 slices (238 / 100, rounded up),
// so the GIF has the grid, 79 frames of slices, and the finished picture,
// held 2 seconds more, looping. Its last frame is the PNG of the same run
// pixel for pixel, and a PNG drawn alone but for the time line; with
// --erase, with nothing of the time left, a PNG drawn alone exactly.
TEST_F(RenderRecord, TheLastFrameIsThePictureAndTheFramesShowTheSlicesSoFar) {
    const child::Result r = run({"--picture", "1", "--record", "r.gif", "--output", "same.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(run({"--picture", "1", "--output", "alone.png"}).exit, 0);
    const GifPlayed gif = gif_play(dir + "/r.gif");
    ASSERT_TRUE(gif.read);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.screens.size(), 81u);
    std::vector<int> delays(81, 4);
    delays.back() = 204;
    EXPECT_EQ(gif.delays, delays);
    int w = 0, h = 0;
    EXPECT_TRUE(gif.screens.back() == png_indices(dir + "/same.png", w, h));
    const std::vector<std::uint8_t> alone = png_indices(dir + "/alone.png", w, h);
    ASSERT_EQ(alone.size(), 640u * 480u);
    const std::size_t above_time = 640u * (480u - 9u);  // the time line at y = 471
    EXPECT_TRUE(std::equal(alone.begin(), alone.begin() + above_time, gif.screens.back().begin()));
    // Frame k shows the first 3 k drawn slices.
    for (const int k : {0, 1, 40, 79}) {
        EXPECT_TRUE(gif.screens[static_cast<std::size_t>(k)] == pass_after(1, 640, 480, 3 * k))
            << "frame " << k;
    }

    ASSERT_EQ(run({"--picture", "6", "--size", "320x200", "--erase", "--record", "e.gif"}).exit, 0);
    ASSERT_EQ(run({"--picture", "6", "--size", "320x200", "--erase", "--output", "e.png"}).exit, 0);
    const GifPlayed erased = gif_play(dir + "/e.gif");
    ASSERT_FALSE(erased.screens.empty());
    EXPECT_TRUE(erased.screens.back() == png_indices(dir + "/e.png", w, h));
}

// --every and --fps set the frames and their delays: picture 4 at 320 x 200
// has 98 slices, of which its pattern of 8 in 23 draws 38 (4 whole runs of
// 23 give 32, and the 6 slices above them 6 more); one frame every 10 gives
// the grid, 3 frames of slices and the finished picture.
TEST_F(RenderRecord, EveryAndFpsSetTheFramesAndTheirDelays) {
    const child::Result r = run({"--picture", "4", "--size", "320x200", "--record", "r.gif",
                                 "--every", "10", "--fps", "8", "--quiet"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const GifPlayed gif = gif_play(dir + "/r.gif");
    ASSERT_TRUE(gif.read);
    // 100 / 8 = 12.5 hundredths a frame: 13, 12, 13, 12, ...
    EXPECT_EQ(gif.delays, (std::vector<int>{13, 12, 13, 12, 13 + 200}));
    EXPECT_TRUE(gif.screens[2] == pass_after(4, 320, 200, 20));
}
