// Posters: cubes of more than 256 samples a side in coverage maps sized for
// them. The poster sweep against the poster reference, and both against the
// program's own sweeps where the cube has 256 samples.
#include "render/poster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/ahide.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/sweep.h"
#include "support/drawing.h"

namespace {

void expect_same_counts(const SweepStats& a, const SweepStats& b) {
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.hidden, b.hidden);
    EXPECT_EQ(a.tested, b.tested);
    EXPECT_EQ(a.iterations, b.iterations);
    EXPECT_EQ(a.plotted, b.plotted);
}

}  // namespace

// The edge grows with the screen only when asked: 3840 x 2160 holds 1078
// samples ((2160 / 2) - 2), 7680 x 4320 is capped at 2048, and the same
// screens without the new argument keep the program's 256.
TEST(PosterLayout, GrowsWithTheScreenOnlyWhenAsked) {
    EXPECT_EQ(screen_layout(3839, 2159).PLEN, 256);
    EXPECT_EQ(screen_layout(3839, 2159, kPosterMax).PLEN, 1078);
    EXPECT_EQ(screen_layout(7679, 4319, kPosterMax).PLEN, 2048);
    EXPECT_EQ(screen_layout(639, 479, kPosterMax), screen_layout(639, 479));
    // The cube stays centred as before: VX0 = 1920 - 1078, VY0 = 1080 + 539.
    const Layout l = screen_layout(3839, 2159, kPosterMax);
    EXPECT_EQ(l.VX0, 842);
    EXPECT_EQ(l.VY0, 1619);
}

// A map holds 2 PLEN x 2 PLEN bits: PLEN^2 / 2 bytes, AHIDETYP's 32 KB at
// 256 with its layout (the bit of view position (VX, VY) at byte
// VX / 8 * 512 + VY + 383), and 2 MB at 2048.
TEST(PosterMap, IsSizedForTheCube) {
    EXPECT_EQ(CoverMap(256).b.size(), sizeof(AHIDETYP));
    EXPECT_EQ(CoverMap(2048).b.size(), 2048u * 2048u / 2u);
    const CoverMap m(256);
    EXPECT_EQ(m.offset(0, -383), 0);
    EXPECT_EQ(m.offset(17, 5), 2 * 512 + 5 + 383);
    EXPECT_EQ(m.offset(510, 127), ahide_offset(510, 127));
    // The corners of a cube of 1001: VX up to 2000, VY from -1500 to 500.
    CoverMap odd(1001);
    EXPECT_EQ(odd.offset(0, -1500), 0);
    EXPECT_LT(static_cast<std::size_t>(odd.offset(2000, 500)), odd.b.size());
    SETHIDDEN(odd, 2000, 500);
    EXPECT_TRUE(HIDDEN(odd, 2000, 500));
    EXPECT_FALSE(HIDDEN(odd, 1999, 500));
}

// At 256 samples a side a poster is the program's picture: the poster
// sweeps give the wave sweep's pixels and counts, for every built-in picture.
TEST(PosterSweep, EqualsTheProgramsSweepAt256) {
    const Layout l = screen_layout(1023, 767);
    ASSERT_EQ(l.PLEN, 256);
    DrawingContext ctx;
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        const Picture pic = make_picture(preset(n), l);
        CanvasImage program(1024, 768), poster(1024, 768);
        auto maps = std::make_unique<SweepBuffers>();
        const SweepStats want = draw_picture(pic, maps->on(program.canvas()), ctx);
        PosterBuffers big(l.PLEN);
        const SweepStats got = draw_poster(pic, big, poster.canvas(), ctx);
        EXPECT_TRUE(program.pix == poster.pix);
        expect_same_counts(got, want);
        EXPECT_TRUE(big.AHIDE.b ==
                    std::vector<std::uint8_t>(maps->AHIDE.b, maps->AHIDE.b + sizeof(AHIDETYP)));
    }
}

// Beyond 256 the poster sweep equals the poster reference pixel for pixel,
// on one thread and on several, with every built-in picture at 384 samples
// a side; the cube is then wider than one row of the orbit kernel.
class PosterBeyond256 : public ::testing::TestWithParam<int> {};

TEST_P(PosterBeyond256, EqualsTheReference) {
    const Layout l = screen_layout(771, 771, kPosterMax);
    ASSERT_EQ(l.PLEN, 384);
    const Picture pic = make_picture(preset(GetParam()), l);
    CanvasImage ref(772, 772);
    PosterBuffers ref_maps(l.PLEN);
    int ref_slices = 0;
    const SweepStats want = draw_poster_by(poster_reference_slice, pic, ref_maps, ref.canvas(),
                                           [&](const SliceReport& r) {
                                               ref_slices = r.slices;
                                               return SliceNext::Go;
                                           });
    EXPECT_EQ(ref_slices, 384);
    EXPECT_GT(want.plotted, 0u);
    for (const int threads : {1, 0}) {
        CanvasImage fast(772, 772);
        PosterBuffers maps(l.PLEN);
        DrawingContext ctx(on_threads(threads));
        const SweepStats got = draw_poster(pic, maps, fast.canvas(), ctx);
        EXPECT_TRUE(fast.pix == ref.pix) << threads << " threads";
        expect_same_counts(got, want);
        EXPECT_TRUE(maps.AHIDE.b == ref_maps.AHIDE.b);
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, PosterBeyond256, ::testing::Range(1, 8),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Picture" + std::to_string(i.param);
                         });

// At 32 and 64 bits too, beyond 256 samples a side: picture 5 scaled to
// 32 bits and picture 1 to 64, each with a value below the 16-bit floor.
TEST(PosterSweep, EqualsTheReferenceAtEveryWidth) {
    for (const auto& [n, bits, most] : {std::tuple{5, 32, 288}, std::tuple{1, 64, 272}}) {
        SCOPED_TRACE("picture " + std::to_string(n) + " at " + std::to_string(bits) + " bits");
        PictureParams p = picture_at_width(preset(n), bits);
        p.TBEG_R.units += 12345;
        const Layout l = screen_layout(static_cast<std::int16_t>(2 * most + 3),
                                       static_cast<std::int16_t>(2 * most + 3), kPosterMax);
        ASSERT_EQ(l.PLEN, most);
        const Picture pic = make_picture(p, l);
        CanvasImage ref(2 * most + 4, 2 * most + 4), fast(2 * most + 4, 2 * most + 4);
        PosterBuffers ref_maps(l.PLEN), maps(l.PLEN);
        const SweepStats want = draw_poster_by(poster_reference_slice, pic, ref_maps, ref.canvas());
        EXPECT_GT(want.plotted, 0u);
        DrawingContext ctx;
        const SweepStats got = draw_poster(pic, maps, fast.canvas(), ctx);
        EXPECT_TRUE(fast.pix == ref.pix);
        expect_same_counts(got, want);
    }
}

// A turned cube beyond 256 samples a side: picture 1 with Im b along x
// from -1.25 and Re a fixed at 0, at 288.
TEST(PosterSweep, EqualsTheReferenceTurned) {
    PictureParams p = preset(1);
    p.axes = {Param::ImB, Param::ImA, Param::ReB};
    p.XBEG_R.units = 0;
    p.TBEG_R.units = -5120;
    const Layout l = screen_layout(579, 579, kPosterMax);
    ASSERT_EQ(l.PLEN, 288);
    const Picture pic = make_picture(p, l);
    CanvasImage ref(580, 580), fast(580, 580);
    PosterBuffers ref_maps(l.PLEN), maps(l.PLEN);
    const SweepStats want = draw_poster_by(poster_reference_slice, pic, ref_maps, ref.canvas());
    EXPECT_GT(want.plotted, 0u);
    DrawingContext ctx;
    const SweepStats got = draw_poster(pic, maps, fast.canvas(), ctx);
    EXPECT_TRUE(fast.pix == ref.pix);
    expect_same_counts(got, want);
}

// The callback's Stop ends a poster after that slice, as it ends a picture.
TEST(PosterSweep, StopsWhereTheCallbackSays) {
    const Picture pic = make_picture(preset(1), screen_layout(771, 771, kPosterMax));
    CanvasImage image(772, 772);
    PosterBuffers maps(pic.layout.PLEN);
    int last = 0;
    DrawingContext ctx(on_threads(2));
    draw_poster(pic, maps, image.canvas(), ctx, [&](const SliceReport& r) {
        last = r.slices;
        return r.slices == 10 ? SliceNext::Stop : SliceNext::Go;
    });
    EXPECT_EQ(last, 10);
}
