// The program's icon from one of its pictures: the black background becomes
// transparent, the picture is cut to a square around its points, and every
// icon size is an area average of that square.
#pragma once

#include <cstdint>
#include <vector>

// Straight (not premultiplied) 8-bit RGBA, rows top down.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Black pixels (the screen's colour 0, which never shades a point) become
// fully transparent; every other pixel stays as it is.
void make_black_transparent(RgbaImage& image);

// The smallest square holding every pixel that is not fully transparent,
// widened by margin pixels on each side, the points in its middle; what lies
// outside the image is transparent. An image without points gives an empty one.
RgbaImage crop_to_points(const RgbaImage& image, int margin);

// The image scaled to size x size, each pixel the average of the area of the
// image it covers, the colours weighted by opacity, so that the transparent
// background does not darken the edges of the points.
RgbaImage area_scale(const RgbaImage& image, int size);
