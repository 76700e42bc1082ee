#include "platform/gif/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/round.h"
#include "platform/screen.h"

namespace {

// Where giflib writes, and why a write failed.
struct GifSink {
    std::FILE* to = nullptr;
    int write_errno = 0;
};

extern "C" int gif_output(GifFileType* gif, const GifByteType* data, int n) {
    auto* sink = static_cast<GifSink*>(gif->UserData);
    errno = 0;
    const std::size_t done = std::fwrite(data, 1, static_cast<std::size_t>(n), sink->to);
    if (done != static_cast<std::size_t>(n) && sink->write_errno == 0) {
        sink->write_errno = errno != 0 ? errno : EIO;
    }
    return static_cast<int>(done);
}

// The smallest rectangle outside which a and b (w x h each) are equal;
// false when they are equal everywhere.
bool changed_rect(const std::uint8_t* a, const std::uint8_t* b, int w, int h, GifFrame& r) {
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if (std::memcmp(a + row, b + row, static_cast<std::size_t>(w)) == 0) {
            continue;
        }
        y0 = std::min(y0, y);
        y1 = y;
        int l = 0;
        while (a[row + static_cast<std::size_t>(l)] == b[row + static_cast<std::size_t>(l)]) {
            ++l;
        }
        int rgt = w - 1;
        while (a[row + static_cast<std::size_t>(rgt)] == b[row + static_cast<std::size_t>(rgt)]) {
            --rgt;
        }
        x0 = std::min(x0, l);
        x1 = std::max(x1, rgt);
    }
    if (y1 < 0) {
        return false;
    }
    r.x = x0;
    r.y = y0;
    r.w = x1 - x0 + 1;
    r.h = y1 - y0 + 1;
    return true;
}

bool put_frame(GifFileType* gif, const GifFrame& f) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;  // the next frame is drawn over this one
    gcb.UserInputFlag = false;
    gcb.DelayTime = f.delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_OK ||
        EGifPutImageDesc(gif, f.x, f.y, f.w, f.h, false, nullptr) != GIF_OK) {
        return false;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(f.w));
    for (int y = 0; y < f.h; ++y) {
        const auto* row = f.pixels.data() + static_cast<std::size_t>(y) * line.size();
        std::copy(row, row + line.size(), line.begin());
        if (EGifPutLine(gif, line.data(), f.w) != GIF_OK) {
            return false;
        }
    }
    return true;
}

// The NETSCAPE2.0 application extension with a loop count of 0: for ever.
bool put_looping(GifFileType* gif) {
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

GifMovie::GifMovie(int w, int h, const GifPalette& palette) : w_(w), h_(h), palette_(palette) {}

void GifMovie::add(const std::uint8_t* screen, int delay) {
    const std::size_t n = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_);
    GifFrame f;
    if (frames_.empty()) {
        f.w = w_;
        f.h = h_;
    } else if (!changed_rect(last_.data(), screen, w_, h_, f)) {
        frames_.back().delay += delay;
        return;
    }
    f.delay = delay;
    f.pixels.resize(static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h));
    for (int y = 0; y < f.h; ++y) {
        const std::uint8_t* from =
            screen + static_cast<std::size_t>(f.y + y) * static_cast<std::size_t>(w_) +
            static_cast<std::size_t>(f.x);
        std::copy(
            from, from + f.w,
            f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(f.w));
    }
    frames_.push_back(std::move(f));
    last_.assign(screen, screen + n);
}

void GifMovie::hold(int delay) {
    if (!frames_.empty()) {
        frames_.back().delay += delay;
    }
}

GifPalette gif_screen_palette() {
    GifPalette p;
    for (int i = 0; i < 16; ++i) {
        const Rgb c = screen_colour(i);
        p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>((c.r << 2) | (c.r >> 4)),
                                          static_cast<std::uint8_t>((c.g << 2) | (c.g >> 4)),
                                          static_cast<std::uint8_t>((c.b << 2) | (c.b >> 4))};
    }
    return p;
}

int gif_delay(int i, int fps) {
    return round_half((i + 1) * 100.0 / fps) - round_half(i * 100.0 / fps);
}

bool gif_write(std::FILE* f, const GifMovie& movie, std::string& error) {
    if (movie.frames().empty()) {
        error = "the animation has no frame";
        return false;
    }
    GifSink sink;
    sink.to = f;
    int code = 0;
    GifFileType* gif = EGifOpen(&sink, gif_output, &code);
    if (gif == nullptr) {
        error = GifErrorString(code);
        return false;
    }
    GifColorType colours[16];
    for (std::size_t i = 0; i < 16; ++i) {
        colours[i] = {movie.palette()[i].r, movie.palette()[i].g, movie.palette()[i].b};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours);
    EGifSetGifVersion(gif, true);
    bool ok = map != nullptr &&
              EGifPutScreenDesc(gif, movie.width(), movie.height(), 4, 0, map) == GIF_OK &&
              put_looping(gif);
    for (std::size_t i = 0; ok && i < movie.frames().size(); ++i) {
        ok = put_frame(gif, movie.frames()[i]);
    }
    const int failed = ok ? 0 : gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        ok = false;
    } else if (!ok) {
        code = failed;
    }
    errno = 0;
    if (ok && (std::fflush(f) != 0 || std::ferror(f))) {
        sink.write_errno = errno != 0 ? errno : EIO;
        ok = false;
    }
    if (!ok) {
        error = sink.write_errno != 0 ? std::strerror(sink.write_errno) : GifErrorString(code);
    }
    return ok;
}
