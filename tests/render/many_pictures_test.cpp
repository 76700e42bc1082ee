// Many pictures in one process: one after the other with different sizes
// and parameters, and two at once on two threads, each the same pixel for
// pixel as a run of the render tool of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/consts.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "render/sweep.h"
#include "support/child.h"
#include "support/drawing.h"
#include "support/png_read.h"
#include "support/program.h"

namespace {

struct Shot {
    int n, w, h;
};
// Different sizes, slice patterns and rules: picture 3 keeps Im b at twice
// Re b, picture 7 starts its orbits from b.
constexpr Shot kShots[] = {{3, 320, 200}, {7, 640, 480}, {5, 400, 300}};

// The pixels above the bottom text row, where the render tool writes the
// drawing time in real time.
std::vector<std::uint8_t> above_time_line(const std::uint8_t* pix, int w, int h) {
    return {pix, pix + static_cast<std::ptrdiff_t>(w) * (h - 9)};
}

// What cubic3d-render draws of the shot, run by itself.
std::vector<std::uint8_t> tool_run(const Shot& s) {
    const std::string dir = child::temp_dir();
    child::Launch launch;
    launch.argv = {C3_RENDERBIN,
                   "--picture",
                   std::to_string(s.n),
                   "--size",
                   std::to_string(s.w) + "x" + std::to_string(s.h),
                   "--output",
                   "pic.png"};
    launch.dir = dir;
    launch.seconds = 120;
    const child::Result r = child::run(launch, dir);
    EXPECT_EQ(r.exit, 0) << r.err;
    const PngImage png = read_png(child::slurp(dir + "/pic.png"));
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(png.ok);
    if (!png.ok || png.w != static_cast<png_uint_32>(s.w) ||
        png.h != static_cast<png_uint_32>(s.h)) {
        return {};
    }
    return above_time_line(png.pix.data(), s.w, s.h);
}

// The picture cycle's pass of the shot drawn as a value onto a canvas of its
// own: cleared, the caption, the axis grid, the volume.
void draw_pass(const Shot& s, CanvasImage& image, SweepBuffers& maps, DrawingContext& ctx) {
    image = CanvasImage(s.w, s.h);
    const Canvas c = image.canvas();
    const Picture pic = make_picture(
        preset(s.n),
        screen_layout(static_cast<std::int16_t>(s.w - 1), static_cast<std::int16_t>(s.h - 1)));
    canvas_clear(c);
    canvas_text(c, COLAXIS, 0, 0, "Bild " + std::to_string(s.n));
    axis_draw(pic, c);
    draw_picture(pic, maps.on(c), ctx);
}

class ManyPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const Shot& s : kShots) {
            tool.push_back(tool_run(s));
        }
    }
    static void TearDownTestSuite() { tool.clear(); }
    static std::vector<std::vector<std::uint8_t>> tool;
};
std::vector<std::vector<std::uint8_t>> ManyPictures::tool;

}  // namespace

// One process draws the shots one after the other, through the picture cycle
// (start-up again for each screen size, no reset between) and as values into
// canvases with one set of buffers: each is its own run of the tool.
TEST_F(ManyPictures, OneAfterTheOtherAreEachTheirOwnRun) {
    reset_program();
    auto maps = std::make_unique<SweepBuffers>();
    DrawingContext ctx;
    for (std::size_t i = 0; i < std::size(kShots); ++i) {
        const Shot& s = kShots[i];
        SCOPED_TRACE("picture " + std::to_string(s.n));
        screen_custom(s.w, s.h);
        PROGINIT();
        run_state.PICNUM = static_cast<std::int16_t>(s.n);
        picture_pass(ctx);
        EXPECT_EQ(above_time_line(screen_pixels(), s.w, s.h), tool[i]);
        PROGEXIT();

        CanvasImage image;
        draw_pass(s, image, *maps, ctx);
        EXPECT_EQ(above_time_line(image.pix.data(), s.w, s.h), tool[i]);
    }
}

// Two pictures at once, each on a thread of its own with its own canvas,
// buffers and context, both sweeps on several threads: each is its own run
// of the tool.
TEST_F(ManyPictures, TwoAtOnceOnTwoThreadsAreEachTheirOwnRun) {
    DrawingContext ctx_a(on_threads(3)), ctx_b(on_threads(4));
    for (int round = 0; round < 3; ++round) {
        CanvasImage a, b;
        auto maps_a = std::make_unique<SweepBuffers>();
        auto maps_b = std::make_unique<SweepBuffers>();
        std::thread ta([&] { draw_pass(kShots[0], a, *maps_a, ctx_a); });
        std::thread tb([&] { draw_pass(kShots[1], b, *maps_b, ctx_b); });
        ta.join();
        tb.join();
        EXPECT_EQ(above_time_line(a.pix.data(), a.w, a.h), tool[0]) << "round " << round;
        EXPECT_EQ(above_time_line(b.pix.data(), b.w, b.h), tool[1]) << "round " << round;
    }
}
