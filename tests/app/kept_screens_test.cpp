#include "app/kept_screens.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "explore/view.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "platform/canvas.h"
#include "render/context.h"
#include "render/sweep.h"
#include "volume/drawing.h"

namespace {

// A screen of w x h random colour indices and a random coverage map.
struct Noise {
    std::vector<std::uint8_t> pix;
    std::unique_ptr<AHIDETYP> cover = std::make_unique<AHIDETYP>();
    Noise(std::size_t n, unsigned seed) : pix(n) {
        std::mt19937 rng(seed);
        for (std::uint8_t& p : pix) {
            p = static_cast<std::uint8_t>(rng() % 16);
        }
        for (std::uint8_t& b : cover->b) {
            b = static_cast<std::uint8_t>(rng());
        }
    }
};

// Screens come back exactly: black, noise (an odd number of pixels too),
// and a picture as explore mode draws it. A black screen of 640 x 480 is
// 153600 bytes of two indices each and 32768 of the map, all 0: 1456 runs
// of 128 bytes, two bytes each. Noise grows by no more than a count byte
// in 128.
TEST(KeptScreens, PackedScreensComeBackExactly) {
    std::vector<std::uint8_t> black(640 * 480);
    auto empty = std::make_unique<AHIDETYP>();
    EXPECT_EQ(pack_screen(black, *empty).size(), 2912u);

    CanvasImage image(640, 480), five(640, 480);
    auto maps = std::make_unique<SweepBuffers>();
    auto maps5 = std::make_unique<SweepBuffers>();
    DrawingContext ctx;
    draw_picture(make_picture(preset(1), screen_layout(639, 479)), maps->on(image.canvas()), ctx);
    draw_picture(make_picture(preset(5), screen_layout(639, 479)), maps5->on(five.canvas()), ctx);

    std::vector<std::pair<std::vector<std::uint8_t>, const AHIDETYP*>> screens = {
        {black, empty.get()}, {image.pix, &maps->AHIDE}, {five.pix, &maps5->AHIDE}};
    const Noise even(640 * 480, 1), odd(321 * 199, 2);
    screens.emplace_back(even.pix, even.cover.get());
    screens.emplace_back(odd.pix, odd.cover.get());
    for (const auto& [pix, cover] : screens) {
        const std::vector<std::uint8_t> packed = pack_screen(pix, *cover);
        const std::size_t plain = (pix.size() + 1) / 2 + sizeof cover->b;
        EXPECT_LE(packed.size(), plain + (plain + 127) / 128);
        std::vector<std::uint8_t> back(pix.size(), 99);
        auto map = std::make_unique<AHIDETYP>();
        ASSERT_TRUE(unpack_screen(packed, back, *map));
        EXPECT_EQ(back, pix);
        EXPECT_TRUE(std::equal(std::begin(map->b), std::end(map->b), std::begin(cover->b)));
    }
    // Explore mode's pictures are mostly black: picture 1 packs to a
    // fraction of its plain size.
    EXPECT_LT(pack_screen(image.pix, maps->AHIDE).size(), 186368u / 2);
}

// Bytes that are not a packing of the size asked for are refused.
TEST(KeptScreens, UnpackRefusesWhatDoesNotFit) {
    const Noise n(100, 3);
    const std::vector<std::uint8_t> packed = pack_screen(n.pix, *n.cover);
    std::vector<std::uint8_t> pix(100);
    auto map = std::make_unique<AHIDETYP>();
    EXPECT_FALSE(unpack_screen({packed.data(), packed.size() - 1}, pix, *map));
    std::vector<std::uint8_t> longer = packed;
    longer.insert(longer.end(), {0, 7});
    EXPECT_FALSE(unpack_screen(longer, pix, *map));
    std::vector<std::uint8_t> more(102);
    EXPECT_FALSE(unpack_screen(packed, more, *map));
    EXPECT_FALSE(unpack_screen(std::vector<std::uint8_t>{200}, pix, *map));
}

// The budget holds: the screen used longest ago goes first, a find counts
// as a use, a screen kept again replaces the old one, and one beyond the
// budget alone is not kept. A screen is found by its view as drawn and its
// caption's number.
TEST(KeptScreens, TheBudgetKeepsTheScreensUsedLast) {
    const std::size_t n = 64 * 64;
    const Noise a(n, 4), b(n, 5), c(n, 6);
    const std::size_t one = pack_screen(a.pix, *a.cover).size();
    KeptScreens kept(2 * one + one / 2);
    PictureParams va = preset(1), vb = preset(2), vc = preset(3);
    kept.keep(va, 1, a.pix, *a.cover);
    kept.keep(vb, 2, b.pix, *b.cover);
    std::vector<std::uint8_t> pix(n);
    auto map = std::make_unique<AHIDETYP>();
    ASSERT_TRUE(kept.find(va, 1, pix, *map));
    EXPECT_EQ(pix, a.pix);
    EXPECT_FALSE(kept.find(va, 2, pix, *map));
    kept.keep(vc, 3, c.pix, *c.cover);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_LE(kept.bytes(), 2 * one + one / 2);
    EXPECT_FALSE(kept.find(vb, 2, pix, *map));
    ASSERT_TRUE(kept.find(vc, 3, pix, *map));
    EXPECT_EQ(pix, c.pix);
    kept.keep(va, 1, c.pix, *c.cover);
    EXPECT_EQ(kept.size(), 2u);
    ASSERT_TRUE(kept.find(va, 1, pix, *map));
    EXPECT_EQ(pix, c.pix);
    std::vector<std::uint8_t> other(n + 1);
    EXPECT_FALSE(kept.find(va, 1, other, *map));
    // Picture 2's Im b of 1.37 is held as 5612 units, where a step of the
    // play comes back to.
    PictureParams on_units = vb;
    on_units.TBEG_R = Units{5612};
    kept.keep(vb, 2, b.pix, *b.cover);
    ASSERT_TRUE(kept.find(on_units, 2, pix, *map));
    EXPECT_EQ(pix, b.pix);
    // Picture 5's starts, 0.7 and -0.17, rounded to units too.
    kept.keep(preset(5), 5, a.pix, *a.cover);
    ASSERT_TRUE(kept.find(preset(5), 5, pix, *map));
    EXPECT_EQ(pix, a.pix);

    KeptScreens small(one - 1);
    small.keep(va, 1, a.pix, *a.cover);
    EXPECT_EQ(small.size(), 0u);
    EXPECT_EQ(small.bytes(), 0u);
}

}  // namespace
