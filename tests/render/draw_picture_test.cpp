// Pictures drawn as values: draw_picture and draw_picture_by onto canvases of
// their own, outside the picture cycle, against what the picture cycle
// leaves on the screen; the slice reports; pictures after one another and at
// the same time.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "render/sweep.h"
#include "support/drawing.h"
#include "support/program.h"

namespace {

// What the picture cycle's PICTURE leaves of picture n on a w x h screen: the
// screen cleared after GETPARAMS (no caption), without its bottom text row
// (the time line), and the counts.
struct Screen {
    std::vector<std::uint8_t> pix;
    SweepStats st;
};
Screen cycle_volume(int n, int w, int h) {
    reset_program();
    screen_custom(w, h);
    PROGINIT();
    run_state.PICNUM = static_cast<std::int16_t>(n);
    GETPARAMS();
    CLEARDEVICE();
    DrawingContext ctx;
    PICTURE(ctx);
    Screen s;
    s.pix.assign(screen_pixels(), screen_pixels() + static_cast<std::size_t>(w) * (h - 9));
    s.st = sweep_stats();
    PROGEXIT();
    return s;
}

// Picture p on a w x h canvas of its own, drawn with the wave sweep (or with
// slice, when given), the rows above the bottom text row.
struct Drawing {
    CanvasImage image;
    std::unique_ptr<SweepBuffers> maps = std::make_unique<SweepBuffers>();
    SweepStats st;
};
Drawing draw_alone(const PictureParams& p, int w, int h, DrawingContext& ctx,
                   const SliceFn& slice = {}, const SliceCallback& after_slice = {}) {
    Drawing d;
    d.image = CanvasImage(w, h);
    const Picture pic = make_picture(
        p, screen_layout(static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1)));
    const SweepTarget to = d.maps->on(d.image.canvas());
    d.st = slice ? draw_picture_by(slice, pic, to, after_slice)
                 : draw_picture(pic, to, ctx, after_slice);
    return d;
}
// The same with a context of its own on threads threads.
Drawing draw_alone(const PictureParams& p, int w, int h, int threads, const SliceFn& slice = {},
                   const SliceCallback& after_slice = {}) {
    DrawingContext ctx(on_threads(threads));
    return draw_alone(p, w, h, ctx, slice, after_slice);
}

std::vector<std::uint8_t> above_bottom_row(const Drawing& d) {
    return {d.image.pix.begin(),
            d.image.pix.begin() + static_cast<std::ptrdiff_t>(d.image.w) * (d.image.h - 9)};
}

int bits(const AHIDETYP& m) {
    int n = 0;
    for (const std::uint8_t b : m.b) {
        n += std::popcount(b);
    }
    return n;
}

}  // namespace

// What GETPARAMS loads, against the presets' fixed-point values and steps
// worked out by hand: on 800 x 600 the cube has 256 samples a side, its
// origin at (400 - 256, 300 + 128); the steps are the edge over 256,
// rounded (10240 / 256 = 40, 6144 / 256 = 24, 287 / 256 = 1.12), signed by
// the directions; the patterns in normal form.
TEST(Picture, IsWhatGetParamsLoads) {
    const std::string p4 = std::string(8, '*') + std::string(15, '-');
    const std::string p6 = std::string(5, '*') + std::string(51, '-');
    const struct {
        FixedFrame frame;  // XBEG, YBEG, ZBEG, TBEG, LEN, XSTEP, YSTEP, ZSTEP
        std::int16_t XDIR, YDIR, ZDIR;
        std::string SLICES;
    } want[7] = {
        {{-5120, -5120, 5120, 0, 10240, 40, 40, -40}, 1, 1, -1, "*"},
        {{5120, 5120, 5120, 5612, 10240, -40, -40, -40}, -1, -1, -1, "*"},
        {{-5120, -5120, 5120, 0, 10240, 40, 40, -40}, 1, 1, -1, "*"},
        {{-1024, -4096, 1024, 0, 6144, 24, 24, -24}, 1, 1, -1, p4},
        {{2867, -696, 0, 0, 287, 1, 1, 1}, 1, 1, 1, "*"},
        {{2867, -696, 0, 0, 287, 1, 1, 1}, 1, 1, 1, p6},
        {{-5120, -5120, 5120, 0, 10240, 40, 40, -40}, 1, 1, -1, "*"},
    };
    reset_program();
    screen_custom(800, 600);
    PROGINIT();
    for (std::int16_t n = 1; n <= 7; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        run_state.PICNUM = n;
        GETPARAMS();
        const Picture pic = current_picture();
        const auto& w = want[n - 1];
        EXPECT_EQ(pic.layout, (Layout{256, 144, 428}));
        EXPECT_EQ(pic.frame, w.frame);
        EXPECT_EQ(pic.params.XDIR, w.XDIR);
        EXPECT_EQ(pic.params.YDIR, w.YDIR);
        EXPECT_EQ(pic.params.ZDIR, w.ZDIR);
        EXPECT_EQ(pic.params.SLICES, w.SLICES);
        EXPECT_EQ(pic.params.im_b_twice_re_b, n == 3);
        EXPECT_EQ(pic.params.orbit, n == 7 ? OrbitRule::FromB : OrbitRule::MinusA);
    }
    PROGEXIT();
}

TEST(Picture, NormalisesSignsAndPattern) {
    PictureParams p = preset(1);
    p.XDIR = 0;
    p.YDIR = -7;
    p.SLICES = "ab_ /";
    p.LEN_R = Units{4096};
    const Picture pic = make_picture(p, screen_layout(639, 479));
    EXPECT_EQ(pic.params.XDIR, 1);
    EXPECT_EQ(pic.params.YDIR, -1);
    EXPECT_EQ(pic.params.SLICES.size(), 255u);
    EXPECT_EQ(pic.params.SLICES.substr(0, 4), "**--");  // then "-" to the end
    EXPECT_EQ(pic.params.SLICES.find('*', 2), std::string::npos);
    EXPECT_EQ(pic.layout, (Layout{238, 82, 359}));
    // An edge of 1 (4096) in 238 samples: 17.2 fixed-point units a step.
    EXPECT_EQ(pic.frame.LEN, 4096);
    EXPECT_EQ(pic.frame.XSTEP, 17);
    EXPECT_EQ(pic.frame.YSTEP, -17);
}

// The value drawn onto a canvas of its own is what the picture cycle draws
// on the screen, with either sweep, on one thread or several.
TEST(DrawPicture, OntoACanvasOfItsOwnIsThePictureCyclesScreen) {
    const struct {
        int n, w, h, threads;
    } cases[] = {{1, 640, 480, 4}, {3, 320, 200, 1}, {5, 400, 300, 3}, {7, 640, 350, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.n << " at " << c.w << " x " << c.h);
        const Screen want = cycle_volume(c.n, c.w, c.h);
        const Drawing wave = draw_alone(preset(c.n), c.w, c.h, c.threads);
        EXPECT_EQ(above_bottom_row(wave), want.pix);
        EXPECT_EQ(wave.st.plotted, want.st.plotted);
        EXPECT_EQ(wave.st.iterations, want.st.iterations);
        const Drawing ref = draw_alone(preset(c.n), c.w, c.h, 1, reference_slice);
        EXPECT_EQ(above_bottom_row(ref), want.pix);
        EXPECT_EQ(ref.st.tested, want.st.tested);
    }
}

// After every slice, from the top down: its PZ, whether the pattern drew it,
// the counts, and the coverage whose new bits are the slice's points.
TEST(DrawPicture, ReportsEverySlice) {
    PictureParams p = preset(2);
    p.SLICES = "**-*--";
    for (const bool wave : {false, true}) {
        SCOPED_TRACE(wave ? "wave sweep" : "reference sweep");
        std::vector<SliceReport> seen;
        int bits_before = 0;
        SweepStats sum;
        const Drawing d = draw_alone(
            p, 320, 200, 3, wave ? SliceFn{} : reference_slice, [&](const SliceReport& r) {
                seen.push_back(r);
                const int now = bits(*r.AHIDE);
                EXPECT_EQ(static_cast<std::uint64_t>(now - bits_before), r.slice.plotted)
                    << "slice " << r.PZ;
                bits_before = now;
                sum += r.slice;
                EXPECT_EQ(r.total.plotted, sum.plotted);
                return SliceNext::Go;
            });
        const int PLEN = 98;  // 320 x 200
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(PLEN));
        int drawn = 0;
        for (int i = 0; i < PLEN; ++i) {
            const SliceReport& r = seen[static_cast<std::size_t>(i)];
            const int PZ = PLEN - 1 - i;
            EXPECT_EQ(r.PZ, PZ);
            EXPECT_EQ(r.drawn, "**-*--"[PZ % 6] == '*') << "slice " << PZ;
            drawn += r.drawn ? 1 : 0;
            EXPECT_EQ(r.slices, i + 1);
            EXPECT_EQ(r.drawn_slices, drawn);
            if (!r.drawn) {
                EXPECT_EQ(r.slice.samples, 0u);
            } else {
                EXPECT_EQ(r.slice.samples, static_cast<std::uint64_t>(PLEN * PLEN));
            }
        }
        EXPECT_EQ(d.st.plotted, sum.plotted);
        EXPECT_GT(sum.plotted, 0u);
    }
}

// Stop after slice 60 from the top: both sweeps leave the same pixels and
// counts, those of the slices above alone.
TEST(DrawPicture, StopsWhereTheCallbackSays) {
    const auto stop_at = [](std::int16_t PZ) {
        return [PZ](const SliceReport& r) { return r.PZ == PZ ? SliceNext::Stop : SliceNext::Go; };
    };
    int calls = 0;
    const Drawing ref =
        draw_alone(preset(4), 400, 300, 1, reference_slice, [&](const SliceReport& r) {
            ++calls;
            return stop_at(80)(r);
        });
    EXPECT_EQ(calls, 148 - 80);
    const Drawing wave = draw_alone(preset(4), 400, 300, 4, {}, stop_at(80));
    EXPECT_EQ(wave.image.pix, ref.image.pix);
    EXPECT_EQ(wave.st.plotted, ref.st.plotted);
    const Drawing whole = draw_alone(preset(4), 400, 300, 4);
    EXPECT_LT(ref.st.plotted, whole.st.plotted);
}

// The program ends in the poll of a drawing on every core (halt unwinds
// through it to headless_run); the next drawing with the same context draws
// what a fresh one draws.
TEST(DrawPicture, TheProgramEndingInAPollLeavesTheNextDrawingWhole) {
    reset_program();
    screen_custom(400, 300);
    int polls = 0;
    DrawingContext ctx;
    const int code = headless_run([&] {
        PROGINIT();
        run_state.PICNUM = 6;
        GETPARAMS();
        headless_on_poll([&](std::uint64_t) {
            if (++polls == 40) {
                halt(3);
            }
        });
        PICTURE(ctx);
        return 0;
    });
    headless_on_poll({});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(polls, 40);
    const Drawing after = draw_alone(preset(6), 400, 300, ctx);
    const Screen want = cycle_volume(6, 400, 300);
    EXPECT_EQ(above_bottom_row(after), want.pix);
}
