// Drawing contexts: a slice callback of one drawing draws other pictures
// with other contexts, on any number of threads, and every drawing
// finishes with its own picture; and the rules of a context, which the
// checked builds hold to (a planted breach stops the program there).
#include "render/context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/check.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/sweep.h"
#include "support/drawing.h"
#include "support/watchdog.h"

namespace {

// Picture p on a w x h canvas of its own with ctx, after_slice after every
// slice; the canvas.
std::vector<std::uint8_t> drawn(const PictureParams& p, int w, int h, DrawingContext& ctx,
                                const SliceCallback& after_slice = {}) {
    CanvasImage image(w, h);
    const auto maps = std::make_unique<SweepBuffers>();
    const Picture pic = make_picture(
        p, screen_layout(static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1)));
    draw_picture(pic, maps->on(image.canvas()), ctx, after_slice);
    return image.pix;
}

class Nesting : public ::testing::TestWithParam<int> {};

}  // namespace

// Every 40th slice of picture 5 at 640 x 480, the callback draws picture 1
// with a context of its own, whose callback in its turn draws picture 7
// with a third once; all on the same number of threads. Each drawing is
// the picture drawn alone.
TEST_P(Nesting, ACallbackDrawsOtherPicturesWithOtherContexts) {
    const int threads = GetParam();
    DrawingContext alone(on_threads(1));
    const std::vector<std::uint8_t> want5 = drawn(preset(5), 640, 480, alone);
    const std::vector<std::uint8_t> want1 = drawn(preset(1), 320, 200, alone);
    const std::vector<std::uint8_t> want7 = drawn(preset(7), 200, 150, alone);

    const Watchdog watchdog("a nested drawing", std::chrono::seconds(120));
    DrawingContext outer(on_threads(threads)), middle(on_threads(threads));
    DrawingContext inner(on_threads(threads));
    int middles = 0, inners = 0;
    const std::vector<std::uint8_t> got5 =
        drawn(preset(5), 640, 480, outer, [&](const SliceReport& r) {
            if (r.slices % 40 == 0) {
                bool deeper = false;
                const std::vector<std::uint8_t> got1 =
                    drawn(preset(1), 320, 200, middle, [&](const SliceReport& m) {
                        if (m.slices == 30 && !deeper) {
                            deeper = true;
                            EXPECT_TRUE(drawn(preset(7), 200, 150, inner) == want7);
                            ++inners;
                        }
                        return SliceNext::Go;
                    });
                EXPECT_TRUE(got1 == want1) << "picture 1 drawn in slice " << r.PZ;
                ++middles;
            }
            return SliceNext::Go;
        });
    EXPECT_TRUE(got5 == want5);
    EXPECT_EQ(middles, 238 / 40);
    EXPECT_EQ(inners, middles);
}

INSTANTIATE_TEST_SUITE_P(Threads, Nesting, ::testing::Values(1, 2, 15),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "On" + std::to_string(i.param);
                         });

// A context serves one drawing at a time, a pool one call, and the wave
// sweeps at most PMAX samples a side: each rule broken on purpose stops a
// checked build with a line that names it.
TEST(DrawingContext, ABrokenRuleStopsTheCheckedBuilds) {
    if constexpr (!kChecked) {
        SUCCEED() << "this build does not check its invariants";
        return;
    }
    const PictureParams p = preset(1);
    EXPECT_DEATH(
        {
            DrawingContext ctx(on_threads(2));
            drawn(p, 320, 200, ctx, [&](const SliceReport&) {
                drawn(p, 320, 200, ctx);  // the context it is called from
                return SliceNext::Go;
            });
        },
        "broken invariant at .*: a drawing context serves one drawing at a time");
    EXPECT_DEATH(
        {
            WorkerPool pool;
            pool.run(2, 4, [&](int, int) { pool.run(2, 4, [](int, int) {}); });
        },
        "broken invariant at .*: a pool runs one call at a time");
    EXPECT_DEATH(
        {
            DrawingContext ctx(on_threads(2));
            CanvasImage image(800, 800);
            const auto maps = std::make_unique<SweepBuffers>();
            // A poster's picture, which only draw_poster takes.
            const Picture pic = make_picture(p, screen_layout(799, 799, kPosterMax));
            draw_picture(pic, maps->on(image.canvas()), ctx);
        },
        "broken invariant at .*: the program's cube has PMAX samples a side at most");
}
