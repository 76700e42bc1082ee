// Drawing contexts: the rules of a context, which the checked builds hold
// to (a planted breach stops the program there).
#include "render/context.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/check.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/sweep.h"
#include "support/drawing.h"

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

}  // namespace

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
        "broken invariant at .*: the wave sweeps a cube of PMAX samples a side at most");
}
