// c3icon: the program's icons from a picture of the render tool (drawn with
// --erase, so that only the points are left on black). Used by the build.
//
//   c3icon PICTURE.png size out.png [size out.png ...]
#include <png.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "icon_image.h"

namespace {

constexpr int kMargin = 2;  // transparent pixels round the points, before scaling
// Bounds the memory of one icon: a side of 1024 takes 1024 * 1024 * 4 bytes, 4 MiB.
constexpr int kLargest = 1024;

// Uses libpng's simplified reader in two steps: the first reads the header, the second the pixels.
// On failure error holds libpng's message and image may already have its size set, so it must not
// be used.
bool read_rgba(const char* path, RgbaImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path) == 0) {
        error = png.message;
        return false;
    }
    // Asking for RGBA between the two steps makes libpng convert whatever the file holds to 8-bit
    // RGBA. PNG_IMAGE_SIZE below depends on the format, so this must come first.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool write_rgba(const char* path, const RgbaImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, path, 0, image.pixels.data(), 0, nullptr) == 0) {
        error = png.message;
        return false;
    }
    return true;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "c3icon: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Program name, picture and pairs make an even count: one pair gives 4, two give 6.
    if (argc < 4 || argc % 2 != 0) {
        std::fputs("usage: c3icon PICTURE.png SIZE OUT.png [SIZE OUT.png ...]\n", stderr);
        return 2;
    }
    std::string error;
    RgbaImage picture;
    if (!read_rgba(argv[1], picture, error)) {
        return fail(std::string(argv[1]) + ": " + error);
    }
    // Must come before the crop, which finds the points by their opacity alone.
    make_black_transparent(picture);
    const RgbaImage square = crop_to_points(picture, kMargin);
    if (square.width == 0) {
        return fail(std::string(argv[1]) + ": the picture has no points");
    }
    // Pairs are handled one at a time, so icons written before a bad size or a failed write stay
    // on disk.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view text(argv[i]);
        int size = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
        // The whole argument must be a number: "16px" stops at the p, an empty one gives an error
        // code, as does one too large for int.
        if (ec != std::errc{} || end != text.data() + text.size() || size < 1 || size > kLargest) {
            return fail("bad icon size \"" + std::string(text) + "\"");
        }
        if (!write_rgba(argv[i + 1], area_scale(square, size), error)) {
            return fail(std::string(argv[i + 1]) + ": " + error);
        }
    }
    return 0;
}
