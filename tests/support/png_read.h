// Reading back the indexed PNG that the render tool and the screenshots
// write.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/child.h"

// A decoded PNG: its header, palette and one index per pixel.
struct PngImage {
    bool ok = false;
    png_uint_32 w = 0, h = 0;
    int depth = 0, color_type = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pix;
};

inline PngImage read_png(const std::string& bytes) {
    PngImage result;
    // The header and palette through the low-level reader, the pixels as
    // indices with one byte each.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Source {
        const std::string* b;
        std::size_t at;
    } src{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngImage{};
    }
    png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (s->at + n > s->b->size()) {
            png_error(p, "truncated");
        }
        std::memcpy(out, s->b->data() + s->at, n);
        s->at += n;
    });
    png_read_info(png, info);
    result.w = png_get_image_width(png, info);
    result.h = png_get_image_height(png, info);
    result.depth = png_get_bit_depth(png, info);
    result.color_type = png_get_color_type(png, info);
    png_colorp pal = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &pal, &n) != 0) {
        result.palette.assign(pal, pal + n);
    }
    png_set_packing(png);  // one index per byte
    png_read_update_info(png, info);
    result.pix.resize(static_cast<std::size_t>(result.w) * result.h);
    for (png_uint_32 y = 0; y < result.h; ++y) {
        png_read_row(png, result.pix.data() + static_cast<std::size_t>(y) * result.w, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result.ok = true;
    return result;
}

// The colour indices of an indexed PNG file, one a byte, and its size; empty
// when it cannot be read whole.
inline std::vector<std::uint8_t> png_indices(const std::string& path, int& w, int& h) {
    const PngImage image = read_png(child::slurp(path));
    w = static_cast<int>(image.w);
    h = static_cast<int>(image.h);
    return image.ok ? image.pix : std::vector<std::uint8_t>{};
}
