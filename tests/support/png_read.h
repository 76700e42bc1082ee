// An indexed PNG file read back with libpng: its colour indices, one a
// byte.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "reliability/child.h"

// The colour indices of an indexed PNG file, one a byte; empty when it
// cannot be read whole. Plain data only between setjmp and longjmp.
struct PngSource {
    const std::string* bytes;
    std::size_t at;
};

inline std::vector<std::uint8_t> png_indices(const std::string& path, int& w, int& h) {
    const std::string bytes = child::slurp(path);
    PngSource src{&bytes, 0};
    std::vector<std::uint8_t> pix;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        pix.clear();
        return pix;
    }
    png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
        if (s->at + n > s->bytes->size()) {
            png_error(p, "truncated");
        }
        std::memcpy(out, s->bytes->data() + s->at, n);
        s->at += n;
    });
    png_read_info(png, info);
    w = static_cast<int>(png_get_image_width(png, info));
    h = static_cast<int>(png_get_image_height(png, info));
    png_set_packing(png);
    png_read_update_info(png, info);
    pix.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        png_read_row(png, pix.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                     nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pix;
}
