/*
 * Turns a picture into a square icon in three steps that build on each other. Exact black loses
 * its opacity, the crop then takes every pixel with opacity left as a point, and the scaling
 * averages the square it cuts out. The scaling is separable: the weights of each axis are worked
 * out once, and a pixel's weight is the product of its row and column weights. Pixel access goes
 * through one offset calculation, which also gives buffer sizes.
 */
#include "icon_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr int kChannels = 4;

// Widened before multiplying, so large images do not overflow int. With y set to the height and x
// to 0 it gives the byte size of the whole image.
std::size_t offset(int width, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           kChannels;
}

// One output pixel's share of the input pixels along one axis: input pixel
// first + k counts with weights[k], the weights adding up to one.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

// Output pixel i of n covers [i, i + 1) * from / n of the input.
std::vector<Span> spans(int from, int n) {
    std::vector<Span> out(static_cast<std::size_t>(n));
    // For from = 5 and n = 2 the step is 2.5: output 0 takes pixels 0, 1, 2 with weights 0.4, 0.4,
    // 0.2, output 1 pixels 2, 3, 4 with 0.2, 0.4, 0.4. When enlarging, the step is below one and
    // input pixels repeat.
    const double step = static_cast<double>(from) / n;
    for (int i = 0; i < n; ++i) {
        const double lo = i * step;
        const double hi = (i + 1) * step;
        Span& s = out[static_cast<std::size_t>(i)];
        s.first = static_cast<int>(std::floor(lo));
        // Rounding may put hi just above from; without the limit the span would then reach a pixel
        // past the edge.
        const int last = std::min(from, static_cast<int>(std::ceil(hi)));
        for (int j = s.first; j < last; ++j) {
            const double part = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
            s.weights.push_back(part / step);
        }
    }
    return out;
}

}  // namespace

void make_black_transparent(RgbaImage& image) {
    for (std::size_t i = 0; i + kChannels <= image.pixels.size(); i += kChannels) {
        if (image.pixels[i] == 0 && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 0) {
            image.pixels[i + 3] = 0;
        }
    }
}

RgbaImage crop_to_points(const RgbaImage& image, int margin) {
    // Starts as an inverted box, so the first point sets all four bounds and x1 stays -1 if there
    // is none.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixels[offset(image.width, x, y) + 3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return {};
    }
    // Points in columns 10 to 19 and rows 5 to 8 with margin 2 give side 14, left 8 and top 0. An
    // odd remainder leaves the extra pixel at the right or bottom.
    const int side = std::max(x1 - x0, y1 - y0) + 1 + 2 * margin;
    // The square's corner, so that the points sit in its middle.
    const int left = x0 - (side - (x1 - x0 + 1)) / 2;
    const int top = y0 - (side - (y1 - y0 + 1)) / 2;
    RgbaImage out;
    out.width = side;
    out.height = side;
    out.pixels.assign(offset(side, 0, side), 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int sx = left + x;
            const int sy = top + y;
            // The square may stick out of the image, even with a negative corner; those pixels
            // keep the zeros assigned above.
            if (sx >= 0 && sx < image.width && sy >= 0 && sy < image.height) {
                std::copy_n(
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(offset(image.width, sx, sy)),
                    kChannels,
                    out.pixels.begin() + static_cast<std::ptrdiff_t>(offset(side, x, y)));
            }
        }
    }
    return out;
}

RgbaImage area_scale(const RgbaImage& image, int size) {
    RgbaImage out;
    if (image.width <= 0 || image.height <= 0 || size <= 0) {
        return out;
    }
    const std::vector<Span> across = spans(image.width, size);
    const std::vector<Span> down = spans(image.height, size);
    out.width = size;
    out.height = size;
    out.pixels.assign(offset(size, 0, size), 0);
    for (int y = 0; y < size; ++y) {
        const Span& sy = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < size; ++x) {
            const Span& sx = across[static_cast<std::size_t>(x)];
            // Colours premultiplied by opacity while they are averaged.
            double sum[kChannels] = {0, 0, 0, 0};
            for (std::size_t j = 0; j < sy.weights.size(); ++j) {
                for (std::size_t i = 0; i < sx.weights.size(); ++i) {
                    const double w = sy.weights[j] * sx.weights[i];
                    const std::uint8_t* p =
                        &image.pixels[offset(image.width, sx.first + static_cast<int>(i),
                                             sy.first + static_cast<int>(j))];
                    // White and transparent black in equal parts sum to 127.5 and opacity 0.5:
                    // dividing gives back white 255, with opacity 128 after rounding.
                    const double alpha = w * p[3] / 255.0;
                    sum[0] += alpha * p[0];
                    sum[1] += alpha * p[1];
                    sum[2] += alpha * p[2];
                    sum[3] += alpha;
                }
            }
            std::uint8_t* q = &out.pixels[offset(size, x, y)];
            const auto byte = [](double v) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            // With no opacity there is nothing to divide by, and the colour stays 0.
            if (sum[3] > 0) {
                q[0] = byte(sum[0] / sum[3]);
                q[1] = byte(sum[1] / sum[3]);
                q[2] = byte(sum[2] / sum[3]);
            }
            q[3] = byte(sum[3] * 255.0);
        }
    }
    return out;
}
