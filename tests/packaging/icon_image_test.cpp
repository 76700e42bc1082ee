// The icon's image steps: black to transparent, the square round the points,
// and the area average, against values worked out by hand.
#include "icon_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

using Rgba = std::array<std::uint8_t, 4>;

constexpr Rgba kClear = {0, 0, 0, 0};

RgbaImage filled(int width, int height, Rgba colour) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width * height) * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = colour[i % 4];
    }
    return image;
}

void put(RgbaImage& image, int x, int y, Rgba colour) {
    const auto at = static_cast<std::size_t>((y * image.width + x) * 4);
    for (std::size_t c = 0; c < 4; ++c) {
        image.pixels[at + c] = colour[c];
    }
}

Rgba get(const RgbaImage& image, int x, int y) {
    const auto at = static_cast<std::size_t>((y * image.width + x) * 4);
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(IconImage, BlackBecomesTransparentAndNothingElse) {
    RgbaImage image = filled(3, 1, {0, 0, 0, 255});
    put(image, 1, 0, {1, 0, 0, 255});   // the darkest red still shows
    put(image, 2, 0, {0, 0, 40, 255});  // so does a dark blue
    make_black_transparent(image);
    EXPECT_EQ(get(image, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(get(image, 1, 0), (Rgba{1, 0, 0, 255}));
    EXPECT_EQ(get(image, 2, 0), (Rgba{0, 0, 40, 255}));
}

TEST(IconImage, CropIsTheSquareRoundThePointsWithTheMargin) {
    // Points at (1, 1) and (3, 1): 3 x 1 pixels, so with a margin of 1 the
    // square is 5 x 5, its corner at (0, -1) of the picture.
    RgbaImage image = filled(6, 4, kClear);
    put(image, 1, 1, {200, 0, 0, 255});
    put(image, 3, 1, {0, 200, 0, 255});
    const RgbaImage square = crop_to_points(image, 1);
    ASSERT_EQ(square.width, 5);
    ASSERT_EQ(square.height, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Rgba want = (x == 1 && y == 2)   ? Rgba{200, 0, 0, 255}
                              : (x == 3 && y == 2) ? Rgba{0, 200, 0, 255}
                                                   : kClear;
            EXPECT_EQ(get(square, x, y), want) << "at " << x << ", " << y;
        }
    }
    EXPECT_EQ(crop_to_points(filled(4, 4, kClear), 1).width, 0);
}

struct ScaleCase {
    const char* name;
    RgbaImage image;
    int size;
    Rgba corner;  // the output's pixel (0, 0)
};

class IconScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(IconScale, AveragesTheAreaWeightedByOpacity) {
    const ScaleCase& c = GetParam();
    const RgbaImage out = area_scale(c.image, c.size);
    ASSERT_EQ(out.width, c.size);
    ASSERT_EQ(out.height, c.size);
    EXPECT_EQ(get(out, 0, 0), c.corner);
}

RgbaImage half_red() {
    RgbaImage image = filled(2, 2, kClear);
    put(image, 0, 0, {200, 0, 0, 255});
    put(image, 0, 1, {200, 0, 0, 255});
    return image;
}

RgbaImage white_centre() {
    RgbaImage image = filled(3, 3, kClear);
    put(image, 1, 1, {255, 255, 255, 255});
    return image;
}

RgbaImage red_and_blue() {
    RgbaImage image = filled(2, 1, {0, 0, 255, 255});
    put(image, 0, 0, {255, 0, 0, 255});
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconScale,
    testing::Values(
        // Half the area is red, half transparent: half opaque, and still the
        // same red (a plain average would give a darker 100).
        ScaleCase{"HalfCovered", half_red(), 1, {200, 0, 0, 128}},
        // 3 x 3 to 2 x 2: each output pixel covers 1.5 x 1.5 input pixels,
        // a quarter of the white centre pixel: 255 * 0.25 / 2.25 = 28.3.
        ScaleCase{"FractionalCover", white_centre(), 2, {255, 255, 255, 28}},
        // Opaque colours mix in proportion: red and blue half each.
        ScaleCase{"OpaqueMix", red_and_blue(), 1, {128, 0, 128, 255}},
        // Scaling up repeats the pixel.
        ScaleCase{"Larger", filled(1, 1, {10, 20, 30, 255}), 3, {10, 20, 30, 255}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
