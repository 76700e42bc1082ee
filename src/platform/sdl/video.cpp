/*
 * How a frame gets from colour indices to the screen.
 *
 * The framebuffer of the platform core holds colour indices 0 ... 15 and is
 * the one truth; this file only shows it.
 *
 * 1. Colours. Each index looks up its colour with screen_colour, whose
 *    components are 0 ... 63 as the colour table holds them. They are widened
 *    to 8 bits as (v << 2) | (v >> 4), so 0 stays 0 and 63 becomes 255, the
 *    same widening as the PNG export. The indices of the frame are turned
 *    into these colours, row by row, in a streaming texture of the frame's
 *    own size.
 *
 * 2. Scaling. The picture is shown at its shown size: the frame itself
 *    for square pixels, the frame's width by 3/4 of it for the non-square
 *    modes (640 x 350, 320 x 200, 720 x 348), which are shown at 4:3. It
 *    sits in the middle of the output, the rest is black.
 *    - How large (ScaleMode, CUBIC3D_SCALE): by default (fill) the largest
 *      rectangle of the shown aspect that fits, so on a wide screen the
 *      picture fills the height (1024 x 768 on 1366 x 768); with integer
 *      the largest whole multiple of the shown size that fits, with black
 *      borders (640 x 480 there). An output smaller than the shown size
 *      gets the largest rectangle in either mode.
 *    - A rectangle that is a whole multiple of the frame across and down is
 *      filled by nearest neighbour, so every pixel becomes an equal k x k
 *      block and nothing is blurred.
 *    - Any other size: nearest neighbour alone would make some rows (or
 *      columns) one output row taller than others (uneven stripes). So the
 *      frame is first scaled up by whole numbers with nearest neighbour into
 *      a render target, across and down each by the smallest whole number
 *      that reaches the rectangle (exactly the rectangle's width where that
 *      is a whole multiple, as for the 4:3 modes in integer mode), so every
 *      source row becomes the same number of rows. That target is then
 *      scaled linearly to the rectangle; the smoothing only blends the
 *      rows' edges and every source row keeps the same weight on the screen.
 *    The output size is taken from SDL_GetRendererOutputSize, which counts
 *    real pixels on high-DPI screens.
 *
 *    With explore mode's status strip the picture takes the output's rows
 *    above it, in proportion; with the Julia panel, picture, panel and
 *    strip are laid out as one rectangle, picture and panel side by side
 *    above the strip (plan_areas, platform/shown.h).
 *
 * 3. Presenting. A frame is presented only when screen_version moved since the
 *    last one, or after the window was exposed, resized or restored. While
 *    the program works (the key poll after every slice of a drawing) it is
 *    presented at most once per display refresh (a time-based throttle: the
 *    program must not wait for vertical sync while it draws), and no sooner
 *    than 19 times the last present's own duration after the last present
 *    or the end of the last wait, so showing the progress takes at most a
 *    twentieth of the drawing's time even where presenting is slow (a
 *    software renderer). Before the program blocks (a key wait or a delay)
 *    a changed frame is presented at once, so what is drawn is always on the
 *    screen while nothing happens. A minimised window presents nothing until
 *    it is restored.
 */
#include <algorithm>

#include "platform/screen.h"
#include "platform/sdl/sdl_parts.h"
#include "platform/shown.h"

namespace {

void drop_texture(SDL_Texture*& t) {
    if (t != nullptr) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
}

// The frame's colours into the streaming texture, made anew when the size changed.
bool fill_frame(Video& v, const VideoFrame& f) {
    if (v.frame == nullptr || v.fw != f.w || v.fh != f.h) {
        drop_texture(v.frame);
        v.frame = SDL_CreateTexture(v.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    f.w, f.h);
        if (v.frame == nullptr) {
            return false;
        }
        v.fw = f.w;
        v.fh = f.h;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.frame, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    for (int y = 0; y < f.h; ++y) {
        const std::uint8_t* src = f.pix + static_cast<std::size_t>(y) * f.w;
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < f.w; ++x) {
            dst[x] = f.argb[src[x] & 15];
        }
    }
    SDL_UnlockTexture(v.frame);
    return true;
}

// The frame scaled up kx x ky with nearest neighbour into the render target;
// false when the renderer cannot (then the frame is scaled directly).
bool prescale(Video& v, int kx, int ky) {
    if (!v.targets) {
        return false;
    }
    if (v.max_tex > 0) {
        kx = std::min(kx, v.max_tex / v.fw);
        ky = std::min(ky, v.max_tex / v.fh);
    }
    if (kx < 1 || ky < 1 || (kx == 1 && ky == 1)) {
        return false;
    }
    const int ww = kx * v.fw;
    const int wh = ky * v.fh;
    if (v.wide == nullptr || v.ww != ww || v.wh != wh) {
        drop_texture(v.wide);
        v.wide =
            SDL_CreateTexture(v.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ww, wh);
        if (v.wide == nullptr) {
            return false;
        }
        v.ww = ww;
        v.wh = wh;
    }
    if (SDL_SetRenderTarget(v.ren, v.wide) != 0) {
        return false;
    }
    SDL_SetTextureScaleMode(v.frame, SDL_ScaleModeNearest);
    const bool ok = SDL_RenderCopy(v.ren, v.frame, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(v.ren, nullptr);
    return ok;
}

// The status strip, light grey text on dark grey, into rectangle to of the
// output, below the picture (and the panel) and as wide.
bool draw_strip(Video& v, const VideoFrame& f, const SDL_Rect& to) {
    if (v.strip == nullptr || v.sw != f.strip_w || v.sh != f.strip_h) {
        drop_texture(v.strip);
        v.strip = SDL_CreateTexture(v.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    f.strip_w, f.strip_h);
        if (v.strip == nullptr) {
            return false;
        }
        v.sw = f.strip_w;
        v.sh = f.strip_h;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.strip, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    for (int y = 0; y < f.strip_h; ++y) {
        const std::uint8_t* src = f.strip + static_cast<std::size_t>(y) * f.strip_w;
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < f.strip_w; ++x) {
            dst[x] = src[x] != 0 ? 0xFFD0D0D0u : 0xFF202020u;
        }
    }
    SDL_UnlockTexture(v.strip);
    SDL_SetTextureScaleMode(v.strip, SDL_ScaleModeNearest);
    return SDL_RenderCopy(v.ren, v.strip, nullptr, &to) == 0;
}

// The panel's image into the largest square of area, centred, nearest
// neighbour where the square is a whole multiple of it; black while it has
// none.
bool draw_panel(Video& v, const VideoFrame& f, const ShownRect& area) {
    const int side = std::min(area.w, area.h);
    const SDL_Rect to = {area.x + (area.w - side) / 2, area.y + (area.h - side) / 2, side, side};
    if (f.panel == nullptr || f.panel_w <= 0 || f.panel_h <= 0 || side <= 0) {
        return true;
    }
    if (v.panel == nullptr || v.pw != f.panel_w || v.ph != f.panel_h) {
        drop_texture(v.panel);
        v.panel = SDL_CreateTexture(v.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    f.panel_w, f.panel_h);
        if (v.panel == nullptr) {
            return false;
        }
        v.pw = f.panel_w;
        v.ph = f.panel_h;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.panel, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    for (int y = 0; y < f.panel_h; ++y) {
        const std::uint8_t* src = f.panel + static_cast<std::size_t>(y) * f.panel_w;
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < f.panel_w; ++x) {
            dst[x] = src[x] < kPanelColours ? f.panel_argb[src[x]] : 0xFF000000u;
        }
    }
    SDL_UnlockTexture(v.panel);
    const bool whole = side % f.panel_w == 0 && side % f.panel_h == 0;
    SDL_SetTextureScaleMode(v.panel, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return SDL_RenderCopy(v.ren, v.panel, nullptr, &to) == 0;
}

}  // namespace

std::uint32_t pack_argb(int r, int g, int b) {
    return 0xFF000000u | (std::uint32_t{colour_8bit(r)} << 16) |
           (std::uint32_t{colour_8bit(g)} << 8) | colour_8bit(b);
}

ScalePlan scale_plan(int w, int h, bool nonsquare, int ow, int oh, ScaleMode mode) {
    const ShownPlan s = plan_shown(w, h, nonsquare, ow, oh, mode);
    ScalePlan p;
    p.dst = {s.dst.x, s.dst.y, s.dst.w, s.dst.h};
    p.kx = s.kx;
    p.ky = s.ky;
    p.smooth = s.smooth;
    return p;
}

void window_size(int w, int h, bool nonsquare, int maxw, int maxh, int& ww, int& wh, int strip_h,
                 int panel_side) {
    int sw = 0;
    int sh = 0;
    shown_size(std::max(1, w), std::max(1, h), nonsquare, sw, sh);
    const int k = std::max(1, std::min(maxw / (sw + panel_side), maxh / (sh + strip_h)));
    ww = k * (sw + panel_side);
    wh = k * (sh + strip_h);
}

int picture_rows(int oh, int sh, int strip_h) {
    return share_of(oh, sh, strip_h);
}

std::optional<PointerAt> frame_pixel(const Video& v, int x, int y) {
    const SDL_Rect& r = v.shown;
    if (r.w <= 0 || r.h <= 0 || x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) {
        return std::nullopt;
    }
    return PointerAt{static_cast<int>(static_cast<long long>(x - r.x) * v.fw / r.w),
                     static_cast<int>(static_cast<long long>(y - r.y) * v.fh / r.h)};
}

bool video_open(Video& v, SDL_Renderer* ren) {
    SDL_RendererInfo info;
    if (ren == nullptr || SDL_GetRendererInfo(ren, &info) != 0) {
        return false;
    }
    v = Video{};
    v.ren = ren;
    v.targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0 && info.max_texture_height > 0) {
        v.max_tex = std::min(info.max_texture_width, info.max_texture_height);
    }
    return true;
}

void video_close(Video& v) {
    drop_texture(v.panel);
    drop_texture(v.strip);
    drop_texture(v.wide);
    drop_texture(v.frame);
    v = Video{};
}

void video_reset(Video& v) {
    drop_texture(v.panel);
    drop_texture(v.strip);
    drop_texture(v.wide);
    drop_texture(v.frame);
    v.fw = v.fh = v.ww = v.wh = v.sw = v.sh = v.pw = v.ph = 0;
    v.dirty = true;
}

bool draw_frame(Video& v, const VideoFrame& f) {
    int ow = 0;
    int oh = 0;
    if (v.ren == nullptr || SDL_GetRendererOutputSize(v.ren, &ow, &oh) != 0) {
        return false;
    }
    const bool have = f.pix != nullptr && f.w > 0 && f.h > 0;
    if (have && !fill_frame(v, f)) {
        return false;
    }
    int sw = 0;
    int sh = 0;
    shown_size(std::max(1, f.w), std::max(1, f.h), f.nonsquare, sw, sh);
    const int strip_h = f.strip != nullptr ? f.strip_h : 0;
    const ShownAreas areas = plan_areas(sw, sh, strip_h, f.panel_side, ow, oh, v.scale_mode);
    ScalePlan p = scale_plan(f.w, f.h, f.nonsquare, areas.picture.w, areas.picture.h, v.scale_mode);
    p.dst.x += areas.picture.x;
    p.dst.y += areas.picture.y;
    v.shown = p.dst;
    SDL_Texture* src = v.frame;
    if (have && (p.kx > 1 || p.ky > 1) && prescale(v, p.kx, p.ky)) {
        src = v.wide;
    }
    SDL_SetRenderTarget(v.ren, nullptr);
    SDL_SetRenderDrawColor(v.ren, 0, 0, 0, 255);
    if (SDL_RenderClear(v.ren) != 0) {
        return false;
    }
    if (!have) {
        return true;
    }
    SDL_SetTextureScaleMode(src, p.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (SDL_RenderCopy(v.ren, src, nullptr, &p.dst) != 0) {
        return false;
    }
    if (f.panel_side > 0 && !draw_panel(v, f, areas.panel)) {
        return false;
    }
    const int right = f.panel_side > 0 ? areas.panel.x + areas.panel.w : p.dst.x + p.dst.w;
    return strip_h == 0 || draw_strip(v, f,
                                      {p.dst.x, areas.strip_top, right - p.dst.x,
                                       areas.strip_bottom - areas.strip_top});
}

void present(Video& v, bool blocking) {
    if (v.ren == nullptr || v.minimised) {
        return;
    }
    const std::uint64_t version = screen_version();
    if (version == v.version && strip_version() == v.strip_version &&
        panel_version() == v.panel_version && !v.dirty) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!blocking && !redraw_due(std::max(v.last, v.resumed), v.period, v.cost, now)) {
        return;
    }
    VideoFrame f;
    f.pix = screen_pixels();
    f.w = screen_width();
    f.h = screen_height();
    f.nonsquare = screen_nonsquare();
    for (int i = 0; i < 16; ++i) {
        const Rgb c = screen_colour(i);
        f.argb[i] = pack_argb(c.r, c.g, c.b);
    }
    f.panel_side = panel_side();
    const PanelImage& panel = panel_image();
    if (f.panel_side > 0 && !panel.pix.empty()) {
        f.panel = panel.pix.data();
        f.panel_w = panel.w;
        f.panel_h = panel.h;
        for (int i = 0; i < kPanelColours; ++i) {
            const Rgb c = panel_colour(i);
            f.panel_argb[i] = pack_argb(c.r, c.g, c.b);
        }
    }
    // The strip under the picture and the panel (the shown width is the
    // frame's, so the panel's columns are the frame's too).
    f.strip_w = f.w + f.panel_side;
    const std::vector<std::uint8_t> strip = strip_mask(f.strip_w);
    if (!strip.empty()) {
        f.strip = strip.data();
        f.strip_h = strip_height();
    }
    if (draw_frame(v, f)) {
        SDL_RenderPresent(v.ren);
    }
    if (f.w > 0 && f.h > 0) {
        v.cost = std::chrono::steady_clock::now() - now;
    }
    // A failed draw is not retried on its own: a lost device reports itself
    // with a reset event, which marks the frame dirty again.
    v.version = version;
    v.strip_version = strip_version();
    v.panel_version = panel_version();
    v.dirty = false;
    v.last = now;
}
