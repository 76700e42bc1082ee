// The letterbox plan shared by the back ends that show the framebuffer.
#include "platform/shown.h"

#include <algorithm>
#include <cstdio>

void shown_size(int w, int h, bool nonsquare, int& sw, int& sh) {
    sw = w;
    sh = nonsquare ? std::max(1, (w * 3 + 2) / 4) : h;
}

ShownPlan plan_shown(int w, int h, bool nonsquare, int ow, int oh, ScaleMode mode) {
    ShownPlan p;
    if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0) {
        return p;
    }
    int sw = 0;
    int sh = 0;
    shown_size(w, h, nonsquare, sw, sh);
    const int k = std::min(ow / sw, oh / sh);
    int dw = 0;
    int dh = 0;
    if (mode == ScaleMode::Integer && k >= 1) {
        dw = k * sw;
        dh = k * sh;
    } else if (static_cast<long>(ow) * sh >= static_cast<long>(oh) * sw) {
        dh = oh;
        dw = std::max(1, static_cast<int>(static_cast<long>(oh) * sw / sh));
    } else {
        dw = ow;
        dh = std::max(1, static_cast<int>(static_cast<long>(ow) * sh / sw));
    }
    p.dst = {(ow - dw) / 2, (oh - dh) / 2, dw, dh};
    if (dw % w != 0 || dh % h != 0) {
        // Rows or columns of unequal size otherwise: whole-number prescale
        // (none when shrinking), then linear.
        p.kx = (dw + w - 1) / w;
        p.ky = (dh + h - 1) / h;
        p.smooth = true;
    }
    return p;
}

int share_of(int total, int a, int b) {
    if (b <= 0 || a <= 0) {
        return total;
    }
    return static_cast<int>(static_cast<long long>(total) * a / (a + b));
}

ShownAreas plan_areas(int sw, int sh, int strip_h, int panel_side, int ow, int oh, ScaleMode mode) {
    ShownAreas a;
    if (panel_side <= 0) {
        const int rows = share_of(oh, sh, strip_h);
        a.picture = {0, 0, ow, rows};
        a.strip_top = rows;
        a.strip_bottom = oh;
        return a;
    }
    const ShownRect all = plan_shown(sw + panel_side, sh + strip_h, false, ow, oh, mode).dst;
    const int rows = share_of(all.h, sh, strip_h);
    const int columns = share_of(all.w, sw, panel_side);
    a.picture = {all.x, all.y, columns, rows};
    a.panel = {all.x + columns, all.y, all.w - columns, rows};
    a.strip_top = all.y + rows;
    a.strip_bottom = all.y + all.h;
    return a;
}

std::uint8_t colour_8bit(int v) {
    const auto c = static_cast<unsigned>(std::clamp(v, 0, 63));
    return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

std::string numbered_name(std::string_view prefix, unsigned n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%04u.png", n);
    return std::string(prefix) + number;
}

bool redraw_due(std::chrono::steady_clock::time_point since,
                std::chrono::steady_clock::duration period,
                std::chrono::steady_clock::duration cost,
                std::chrono::steady_clock::time_point now) {
    return since == std::chrono::steady_clock::time_point{} ||
           now - since >= std::max(period, 19 * cost);
}
