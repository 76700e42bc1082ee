/*
 * How a frame gets from colour indices to the screen.
 *
 * The framebuffer of the platform core holds colour indices 0 ... 15 and is
 * the one truth; this file only shows it.
 *
 * 1. Colours. Each index looks up its colour with SCRCOLOUR, whose
 *    components are 0 ... 63 as the colour table holds them. They are widened
 *    to 8 bits as (v << 2) | (v >> 4), so 0 stays 0 and 63 becomes 255, the
 *    same widening as the PNG export. The indices of the frame are turned
 *    into these colours, row by row, in a streaming texture of the frame's
 *    own size.
 *
 * 2. Scaling. The picture is letterboxed in the middle of the output, the
 *    rest is black.
 *    - Square pixels (SCRNONSQUARE false): the largest whole-number scale
 *      that fits, nearest neighbour, so every pixel becomes an equal k x k
 *      block and nothing is blurred.
 *    - Non-square modes (640 x 350, 320 x 200, 720 x 348) are shown at 4:3:
 *      the shown size is the frame's width by 3/4 of it, again times the
 *      largest whole number that fits. Rows cannot all be equally tall at
 *      such a height, and nearest neighbour would make some rows one output
 *      row taller than others (uneven stripes). So the frame is first scaled
 *      up by whole numbers with nearest neighbour into a render target: by k
 *      across (the final width, exact) and by the smallest whole number that
 *      reaches the final height down the frame, so every source row becomes
 *      the same number of rows. That target is then scaled linearly to the
 *      4:3 rectangle; the smoothing only blends the rows' edges and every
 *      source row keeps the same weight on the screen.
 *    - An output smaller than the picture at scale 1 gets the largest
 *      rectangle of the shown aspect, scaled linearly.
 *    The output size is taken from SDL_GetRendererOutputSize, which counts
 *    real pixels on high-DPI screens.
 *
 * 3. Presenting. A frame is presented only when SCRVERSION moved since the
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
#include "platform/sdl/i_sdl.h"

namespace {

std::uint32_t WIDEN(int v) {
    const auto c = static_cast<std::uint32_t>(std::clamp(v, 0, 63));
    return (c << 2) | (c >> 4);
}

// The shown size at scale 1: the frame itself, or 4:3 at the frame's width.
void SHOWNSIZE(int w, int h, bool nonsquare, int& sw, int& sh) {
    sw = w;
    sh = nonsquare ? std::max(1, (w * 3 + 2) / 4) : h;
}

void DROPTEXTURE(SDL_Texture*& t) {
    if (t != nullptr) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
}

// The frame's colours into the streaming texture, made anew when the size changed.
bool FILLFRAME(I_VIDEOTYP& v, const I_FRAMETYP& f) {
    if (v.FRAME == nullptr || v.FW != f.W || v.FH != f.H) {
        DROPTEXTURE(v.FRAME);
        v.FRAME = SDL_CreateTexture(v.REN, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    f.W, f.H);
        if (v.FRAME == nullptr) {
            return false;
        }
        v.FW = f.W;
        v.FH = f.H;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.FRAME, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    for (int y = 0; y < f.H; ++y) {
        const std::uint8_t* src = f.PIX + static_cast<std::size_t>(y) * f.W;
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < f.W; ++x) {
            dst[x] = f.ARGB[src[x] & 15];
        }
    }
    SDL_UnlockTexture(v.FRAME);
    return true;
}

// The frame scaled up kx x ky with nearest neighbour into the render target;
// false when the renderer cannot (then the frame is scaled directly).
bool PRESCALE(I_VIDEOTYP& v, int kx, int ky) {
    if (!v.TARGETS) {
        return false;
    }
    if (v.MAXTEX > 0) {
        kx = std::min(kx, v.MAXTEX / v.FW);
        ky = std::min(ky, v.MAXTEX / v.FH);
    }
    if (kx < 1 || ky < 1 || (kx == 1 && ky == 1)) {
        return false;
    }
    const int ww = kx * v.FW;
    const int wh = ky * v.FH;
    if (v.WIDE == nullptr || v.WW != ww || v.WH != wh) {
        DROPTEXTURE(v.WIDE);
        v.WIDE =
            SDL_CreateTexture(v.REN, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ww, wh);
        if (v.WIDE == nullptr) {
            return false;
        }
        v.WW = ww;
        v.WH = wh;
    }
    if (SDL_SetRenderTarget(v.REN, v.WIDE) != 0) {
        return false;
    }
    SDL_SetTextureScaleMode(v.FRAME, SDL_ScaleModeNearest);
    const bool ok = SDL_RenderCopy(v.REN, v.FRAME, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(v.REN, nullptr);
    return ok;
}

}  // namespace

std::uint32_t I_ARGB(int r, int g, int b) {
    return 0xFF000000u | (WIDEN(r) << 16) | (WIDEN(g) << 8) | WIDEN(b);
}

I_PLANTYP I_PLAN(int w, int h, bool nonsquare, int ow, int oh) {
    I_PLANTYP p;
    if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0) {
        return p;
    }
    int sw = 0;
    int sh = 0;
    SHOWNSIZE(w, h, nonsquare, sw, sh);
    const int k = std::min(ow / sw, oh / sh);
    int dw = 0;
    int dh = 0;
    if (k >= 1) {
        dw = k * sw;
        dh = k * sh;
    } else if (static_cast<long>(ow) * sh >= static_cast<long>(oh) * sw) {
        dh = oh;
        dw = std::max(1, static_cast<int>(static_cast<long>(oh) * sw / sh));
    } else {
        dw = ow;
        dh = std::max(1, static_cast<int>(static_cast<long>(ow) * sh / sw));
    }
    p.DST = {(ow - dw) / 2, (oh - dh) / 2, dw, dh};
    if (k < 1) {
        p.SMOOTH = true;
    } else if (dh % h != 0) {
        // Rows of unequal height otherwise: whole-number prescale, then linear.
        p.KX = k;
        p.KY = (dh + h - 1) / h;
        p.SMOOTH = true;
    }
    return p;
}

void I_WINDOWSIZE(int w, int h, bool nonsquare, int maxw, int maxh, int& ww, int& wh) {
    int sw = 0;
    int sh = 0;
    SHOWNSIZE(std::max(1, w), std::max(1, h), nonsquare, sw, sh);
    const int k = std::max(1, std::min(maxw / sw, maxh / sh));
    ww = k * sw;
    wh = k * sh;
}

bool I_VIDEOOPEN(I_VIDEOTYP& v, SDL_Renderer* ren) {
    SDL_RendererInfo info;
    if (ren == nullptr || SDL_GetRendererInfo(ren, &info) != 0) {
        return false;
    }
    v = I_VIDEOTYP{};
    v.REN = ren;
    v.TARGETS = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0 && info.max_texture_height > 0) {
        v.MAXTEX = std::min(info.max_texture_width, info.max_texture_height);
    }
    return true;
}

void I_VIDEOCLOSE(I_VIDEOTYP& v) {
    DROPTEXTURE(v.WIDE);
    DROPTEXTURE(v.FRAME);
    v = I_VIDEOTYP{};
}

void I_VIDEORESET(I_VIDEOTYP& v) {
    DROPTEXTURE(v.WIDE);
    DROPTEXTURE(v.FRAME);
    v.FW = v.FH = v.WW = v.WH = 0;
    v.DIRTY = true;
}

bool I_DRAWFRAME(I_VIDEOTYP& v, const I_FRAMETYP& f) {
    int ow = 0;
    int oh = 0;
    if (v.REN == nullptr || SDL_GetRendererOutputSize(v.REN, &ow, &oh) != 0) {
        return false;
    }
    const bool have = f.PIX != nullptr && f.W > 0 && f.H > 0;
    if (have && !FILLFRAME(v, f)) {
        return false;
    }
    const I_PLANTYP p = I_PLAN(f.W, f.H, f.NONSQUARE, ow, oh);
    SDL_Texture* src = v.FRAME;
    if (have && (p.KX > 1 || p.KY > 1) && PRESCALE(v, p.KX, p.KY)) {
        src = v.WIDE;
    }
    SDL_SetRenderTarget(v.REN, nullptr);
    SDL_SetRenderDrawColor(v.REN, 0, 0, 0, 255);
    if (SDL_RenderClear(v.REN) != 0) {
        return false;
    }
    if (!have) {
        return true;
    }
    SDL_SetTextureScaleMode(src, p.SMOOTH ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return SDL_RenderCopy(v.REN, src, nullptr, &p.DST) == 0;
}

void I_PRESENT(I_VIDEOTYP& v, bool blocking) {
    if (v.REN == nullptr || v.MINIMISED) {
        return;
    }
    const std::uint64_t version = SCRVERSION();
    if (version == v.VERSION && !v.DIRTY) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!blocking) {
        const auto since = std::max(v.LAST, v.RESUMED);
        const auto gap = std::max(v.PERIOD, 19 * v.COST);
        if (since != std::chrono::steady_clock::time_point{} && now - since < gap) {
            return;
        }
    }
    I_FRAMETYP f;
    f.PIX = SCRPIXELS();
    f.W = SCRWIDTH();
    f.H = SCRHEIGHT();
    f.NONSQUARE = SCRNONSQUARE();
    for (int i = 0; i < 16; ++i) {
        const RGBTYP c = SCRCOLOUR(i);
        f.ARGB[i] = I_ARGB(c.R, c.G, c.B);
    }
    if (I_DRAWFRAME(v, f)) {
        SDL_RenderPresent(v.REN);
    }
    if (f.W > 0 && f.H > 0) {
        v.COST = std::chrono::steady_clock::now() - now;
    }
    // A failed draw is not retried on its own: a lost device reports itself
    // with a reset event, which marks the frame dirty again.
    v.VERSION = version;
    v.DIRTY = false;
    v.LAST = now;
}
