// PNG export of the screen with libpng: indexed colour, 4 bits per pixel,
// the 16 colours that the indices show as the palette; an image of more
// colours (the Julia panel's) at 8 bits per pixel.
//
// libpng reports errors by longjmp back to the setjmp in write_indexed. That
// function and everything it calls between setjmp and longjmp hold only
// plain data (no object with a destructor), so the jump skips nothing that
// needs cleaning up; the C++ callers see a plain false.
#include "platform/png/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "platform/screen.h"
#include "platform/shown.h"

namespace {

constexpr int kColours = 16;
constexpr int kErrMax = 200;

// Where libpng writes, and why it stopped: a failed write keeps the
// system's reason (libpng itself would only say "Write Error").
struct PngSink {
    std::FILE* to = nullptr;
    int write_errno = 0;
    char text[kErrMax] = {};
};

extern "C" void png_error_handler(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->text, sizeof sink->text, "%s", msg);
    png_longjmp(png, 1);
}

extern "C" void png_warning_handler(png_structp, png_const_charp) {}

extern "C" void png_write_data(png_structp png, png_bytep data, png_size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, n, sink->to) != n) {
        sink->write_errno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

extern "C" void png_flush_data(png_structp png) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fflush(sink->to) != 0) {
        sink->write_errno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

// Write w x h indices below n with the palette of n colours to sink->to;
// false with sink->text (and write_errno when a write failed) set.
bool write_indexed(PngSink* sink, const std::uint8_t* pix, int w, int h, const png_color* palette,
                   int n) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, png_error_handler,
                                              png_warning_handler);
    if (png == nullptr) {
        std::snprintf(sink->text, sizeof sink->text, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink->text, sizeof sink->text, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, png_write_data, png_flush_data);
    const int depth = n <= kColours ? 4 : 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, n);
    png_write_info(png, info);
    if (depth == 4) {
        png_set_packing(png);  // one index per byte in, two per byte in the file
    }
    for (int y = 0; y < h; ++y) {
        png_write_row(png, pix + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_write(std::FILE* f, std::string& error) {
    const int w = screen_width(), h = screen_height();
    if (w <= 0 || h <= 0) {
        error = "no screen to save (graphics are not open)";
        return false;
    }
    Rgb colours[kColours];
    for (int i = 0; i < kColours; ++i) {
        colours[i] = screen_colour(i);
    }
    return png_write_image(f, screen_pixels(), w, h, colours, kColours, error);
}

bool png_write_image(std::FILE* f, const std::uint8_t* pix, int w, int h, const Rgb* colours, int n,
                     std::string& error) {
    png_color palette[256];
    for (int i = 0; i < n; ++i) {
        palette[i].red = colour_8bit(colours[i].r);
        palette[i].green = colour_8bit(colours[i].g);
        palette[i].blue = colour_8bit(colours[i].b);
    }
    PngSink sink;
    sink.to = f;
    if (!write_indexed(&sink, pix, w, h, palette, n)) {
        error = sink.write_errno != 0 ? std::strerror(sink.write_errno) : sink.text;
        return false;
    }
    // Flushed here, so that a full disk shows up as a failure of this call.
    errno = 0;
    if (std::fflush(f) != 0 || std::ferror(f)) {
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}
