// PNG export of the screen with libpng: indexed colour, 4 bits per pixel,
// the 16 colours that the indices show as the palette.
//
// libpng reports errors by longjmp back to the setjmp in write_indexed. That
// function and everything it calls between setjmp and longjmp hold only
// plain data (no object with a destructor), so the jump skips nothing that
// needs cleaning up; the C++ callers see a plain false.
#include "platform/png/png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "platform/screen.h"

namespace {

constexpr int colours = 16;
constexpr int kErrMax = 200;
constexpr int kFileMode = 0666;          // narrowed by the umask, like any new file
constexpr int kCreateTries = 100;        // temporary names tried before giving up
constexpr unsigned kNumberMax = 999999;  // prefix-0001.png ... prefix-999999.png

std::atomic<unsigned> tmp_counter{0};  // temporary names of this process

struct PngError {
    char text[kErrMax];
};

extern "C" void png_error_handler(png_structp png, png_const_charp msg) {
    auto* err = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(err->text, sizeof err->text, "%s", msg);
    png_longjmp(png, 1);
}

extern "C" void png_warning_handler(png_structp, png_const_charp) {}

// Write w x h indices 0 ... 15 with the given palette; false with err set.
bool write_indexed(std::FILE* f, const std::uint8_t* pix, int w, int h, const png_color* palette,
                   PngError* err) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, err, png_error_handler, png_warning_handler);
    if (png == nullptr) {
        std::snprintf(err->text, sizeof err->text, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(err->text, sizeof err->text, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, colours);
    png_write_info(png, info);
    png_set_packing(png);  // one index per byte in, two per byte in the file
    for (int y = 0; y < h; ++y) {
        png_write_row(png, pix + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string errno_text(const std::string& what, int e) {
    return what + ": " + std::strerror(e);
}

std::string dir_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Write the screen to a file just created as fd, then close it; false
// with error set (the file is left for the caller to remove).
bool write_fd(int fd, const std::string& name, std::string& error) {
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        error = errno_text("cannot write " + name, errno);
        close(fd);
        return false;
    }
    std::string why;
    bool ok = png_write(f, why);
    if (ok && fsync(fileno(f)) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(f) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + name + ": " + why;
    }
    return ok;
}

}  // namespace

bool png_write(std::FILE* f, std::string& error) {
    const int w = screen_width(), h = screen_height();
    if (w <= 0 || h <= 0) {
        error = "no screen to save (graphics are not open)";
        return false;
    }
    png_color palette[colours];
    for (int i = 0; i < colours; ++i) {
        const Rgb c = screen_colour(i);
        palette[i].red = static_cast<png_byte>((c.r << 2) | (c.r >> 4));
        palette[i].green = static_cast<png_byte>((c.g << 2) | (c.g >> 4));
        palette[i].blue = static_cast<png_byte>((c.b << 2) | (c.b >> 4));
    }
    PngError err{};
    if (!write_indexed(f, screen_pixels(), w, h, palette, &err)) {
        error = err.text;
        return false;
    }
    // Flushed here, so that a full disk shows up as a failure of this call.
    if (std::fflush(f) != 0 || std::ferror(f)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool png_save(const std::string& path, std::string& error) {
    if (path.empty() || path.back() == '/') {
        error = "cannot save \"" + path + "\": not a file name";
        return false;
    }
    const std::string dir = dir_of(path);
    const std::size_t base = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    std::string tmp;
    int fd = -1;
    for (int i = 0; i < kCreateTries && fd < 0; ++i) {
        tmp = path.substr(0, base) + "." + path.substr(base) + ".tmp" + std::to_string(getpid()) +
              "-" + std::to_string(tmp_counter++);
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd < 0 && errno != EEXIST) {
            error = errno_text("cannot create a file in " + dir, errno);
            return false;
        }
    }
    if (fd < 0) {
        error = "cannot create a temporary file in " + dir;
        return false;
    }
    if (!write_fd(fd, path, error)) {
        unlink(tmp.c_str());
        return false;
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        error = errno_text("cannot save " + path, errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool png_save_next(const std::string& dir, const std::string& prefix, std::string& saved,
                   std::string& error) {
    const std::string where = dir.empty() ? "." : dir;
    const std::string head = where + (where.back() == '/' ? "" : "/") + prefix + "-";
    for (unsigned n = 1; n <= kNumberMax; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%04u", n);
        const std::string name = head + number + ".png";
        // O_EXCL: a name that exists, or that another process takes first,
        // is passed over, never overwritten.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            error = errno_text("cannot create a file in " + where, errno);
            return false;
        }
        if (!write_fd(fd, name, error)) {
            unlink(name.c_str());
            return false;
        }
        saved = name;
        return true;
    }
    error = "no free name " + head + "NNNN.png left in " + where;
    return false;
}
