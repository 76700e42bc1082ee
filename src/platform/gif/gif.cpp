#include "platform/gif/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/round.h"
#include "platform/screen.h"

namespace {

constexpr std::uint8_t kClear = 16;  // the index of a pixel that shows the frame before
constexpr int kTableSize = 32;

// The smallest rectangle x, y, w, h outside which a and b (sw x sh each)
// are equal; false when they are equal everywhere.
bool changed_rect(const std::uint8_t* a, const std::uint8_t* b, int sw, int sh, int& x, int& y,
                  int& w, int& h) {
    const auto at = [sw](int px, int py) {
        return static_cast<std::size_t>(py) * static_cast<std::size_t>(sw) +
               static_cast<std::size_t>(px);
    };
    int x0 = sw, x1 = -1, y0 = sh, y1 = -1;
    for (int py = 0; py < sh; ++py) {
        if (std::memcmp(a + at(0, py), b + at(0, py), static_cast<std::size_t>(sw)) == 0) {
            continue;
        }
        y0 = std::min(y0, py);
        y1 = py;
        int l = 0;
        while (a[at(l, py)] == b[at(l, py)]) {
            ++l;
        }
        int r = sw - 1;
        while (a[at(r, py)] == b[at(r, py)]) {
            --r;
        }
        x0 = std::min(x0, l);
        x1 = std::max(x1, r);
    }
    if (y1 < 0) {
        return false;
    }
    x = x0;
    y = y0;
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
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

int gif_writer_output(GifFileType* gif, const GifByteType* data, int n) {
    auto* w = static_cast<GifWriter*>(gif->UserData);
    errno = 0;
    const std::size_t done = std::fwrite(data, 1, static_cast<std::size_t>(n), w->to_);
    if (done != static_cast<std::size_t>(n) && w->write_errno_ == 0) {
        w->write_errno_ = errno != 0 ? errno : EIO;
    }
    return static_cast<int>(done);
}

GifWriter::GifWriter(std::FILE* f, int w, int h, const GifPalette& palette)
    : to_(f), w_(w), h_(h), palette_(palette) {}

GifWriter::~GifWriter() {
    if (gif_ != nullptr) {
        int code = 0;
        EGifCloseFile(gif_, &code);
    }
}

bool GifWriter::add(const std::uint8_t* screen, int delay) {
    if (failed_) {
        return false;
    }
    int x = 0, y = 0, w = w_, h = h_;
    if (pending_.any && !changed_rect(last_.data(), screen, w_, h_, x, y, w, h)) {
        pending_.delay += delay;
        return true;
    }
    if (pending_.any && !put_pending()) {
        return false;
    }
    // After the first frame, a pixel that stays as it was is left clear,
    // and the one before shows through: runs of clear pixels pack into a
    // few codes, where the unchanged pixels themselves would not.
    const bool over = pending_.any;
    pending_.any = true;
    pending_.clear = over;
    pending_.x = x;
    pending_.y = y;
    pending_.w = w;
    pending_.h = h;
    pending_.delay = delay;
    pending_.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* from =
            screen + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(w_) +
            static_cast<std::size_t>(x);
        const std::uint8_t* before = last_.data() + (from - screen);
        std::uint8_t* to = pending_.pixels.data() + static_cast<std::ptrdiff_t>(row) * w;
        for (int i = 0; i < w; ++i) {
            to[i] = over && from[i] == before[i] ? kClear : from[i];
        }
    }
    last_.assign(screen, screen + static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_));
    return true;
}

bool GifWriter::put_pending() {
    if (gif_ == nullptr) {
        // The file begins with the first frame, so that a writer without
        // one writes nothing.
        gif_ = EGifOpen(this, gif_writer_output, &gif_error_);
        if (gif_ == nullptr) {
            failed_ = true;
            return false;
        }
        // The 16 colours, and the clear index beyond them (a colour table
        // has a power of two entries).
        GifColorType colours[kTableSize] = {};
        for (std::size_t i = 0; i < 16; ++i) {
            colours[i] = {palette_[i].r, palette_[i].g, palette_[i].b};
        }
        ColorMapObject* map = GifMakeMapObject(kTableSize, colours);
        EGifSetGifVersion(gif_, true);
        const bool ok = map != nullptr && EGifPutScreenDesc(gif_, w_, h_, 5, 0, map) == GIF_OK &&
                        put_looping(gif_);
        GifFreeMapObject(map);
        if (!ok) {
            gif_error_ = gif_->Error;
            failed_ = true;
            return false;
        }
    }
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;  // the next frame is drawn over this one
    gcb.UserInputFlag = false;
    gcb.DelayTime = pending_.delay;
    gcb.TransparentColor = pending_.clear ? kClear : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
              EGifPutImageDesc(gif_, pending_.x, pending_.y, pending_.w, pending_.h, false,
                               nullptr) == GIF_OK;
    for (int row = 0; ok && row < pending_.h; ++row) {
        ok = EGifPutLine(gif_,
                         pending_.pixels.data() + static_cast<std::ptrdiff_t>(row) * pending_.w,
                         pending_.w) == GIF_OK;
    }
    if (!ok) {
        gif_error_ = gif_->Error;
        failed_ = true;
    }
    return ok;
}

bool GifWriter::finish(std::string& error) {
    bool ok = !failed_;
    if (ok && !pending_.any) {
        error = "the animation has no frame";
        return false;
    }
    ok = ok && put_pending();
    if (gif_ != nullptr) {
        int code = 0;
        if (EGifCloseFile(gif_, &code) != GIF_OK && ok) {
            gif_error_ = code;
            ok = false;
        }
        gif_ = nullptr;
    }
    errno = 0;
    if (ok && (std::fflush(to_) != 0 || std::ferror(to_))) {
        write_errno_ = errno != 0 ? errno : EIO;
        ok = false;
    }
    if (!ok) {
        error = write_errno_ != 0 ? std::strerror(write_errno_) : GifErrorString(gif_error_);
    }
    return ok;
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
