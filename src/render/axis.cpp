#include "render/axis.h"

#include <algorithm>
#include <string>

#include "common/consts.h"
#include "common/fixed.h"
#include "platform/graph.h"

namespace {

// Label signs by direction -1, 0, +1. The blank never shows: GETPARAMS
// leaves every direction at +1 or -1.
constexpr char SIGNCH[3] = {'-', ' ', '+'};

char sign_of(std::int16_t dir) {
    return SIGNCH[(dir > 0) - (dir < 0) + 1];
}

// One family of eleven parallel grid lines: both ends are fixed points of
// the grid except the coordinate running_axis, which is the running i.
struct GridFamily {
    std::int16_t from[3];
    std::int16_t to[3];
    int running_axis;  // 0 = x, 1 = y, 2 = z
};

// The six families in drawing order: the floor along x and along y, the wall
// x = 0 along z and along y, the wall y = 10 along z and along x.
constexpr GridFamily kFamilies[6] = {
    {{0, 0, 0}, {10, 0, 0}, 1}, {{0, 0, 0}, {0, 10, 0}, 0},   {{0, 0, 0}, {0, 0, 10}, 1},
    {{0, 0, 0}, {0, 10, 0}, 2}, {{0, 10, 0}, {0, 10, 10}, 0}, {{0, 10, 0}, {10, 10, 0}, 2},
};

// Draw family f with i from 10 down to 0, so the line for i = 0 comes last;
// the result is the view position of its end point, where the label goes.
ViewPos family_draw(const Canvas& to, const Layout& l, const GridFamily& f) {
    ViewPos end{0, 0};
    for (std::int16_t i = 10; i >= 0; --i) {
        std::int16_t from[3] = {f.from[0], f.from[1], f.from[2]};
        std::int16_t till[3] = {f.to[0], f.to[1], f.to[2]};
        from[f.running_axis] = i;
        till[f.running_axis] = i;
        end = axis_line(to, l, from[0], from[1], from[2], till[0], till[1], till[2]);
    }
    return end;
}

// The label of an axis, its sign then its letter, dx pixels left of and a
// text row above the end point of its family's last line (both times scale,
// with the font). A turned cube names the parameter instead of the letter
// ("+Im b"), the text moved left so that it ends where "+x" would.
void axis_label(const Canvas& to, const Layout& l, ViewPos end, std::int32_t dx, std::int16_t dir,
                char letter, const char* name, std::int32_t scale) {
    const std::string text =
        name == nullptr ? std::string{sign_of(dir), letter} : sign_of(dir) + std::string(name);
    dx += 8 * (static_cast<std::int32_t>(text.size()) - 2);
    canvas_text(to, COLAXIS, narrow16(end.VX - dx * scale + l.VX0),
                narrow16(end.VY - 8 * scale + l.VY0), text, scale);
}

// Clear the rows first ... last of column x.
void clear_run(const Canvas& to, std::int32_t x, std::int32_t first, std::int32_t last) {
    for (std::int32_t y = first; y <= last; ++y) {
        canvas_put(to, x, y, 0);
    }
}

}  // namespace

// [(PLEN + 1) * a / 10] - 1 with [] rounding halves away from zero, done
// exactly in integers: for n = 10k + r (0 <= r <= 9) the nearest integer to
// n / 10 is k when r < 5 and k + 1 when r >= 5, which is (n + 5) div 10;
// negative n are rounded the same way by their magnitude.
std::int16_t AXISPOS(std::int16_t a, std::int16_t PLEN) {
    const std::int32_t n = (static_cast<std::int32_t>(PLEN) + 1) * a;
    const std::int32_t q = n >= 0 ? (n + 5) / 10 : -((-n + 5) / 10);
    return narrow16(q - 1);
}

ViewPos axis_line(const Canvas& to, const Layout& l, std::int16_t x1, std::int16_t y1,
                  std::int16_t z1, std::int16_t x2, std::int16_t y2, std::int16_t z2) {
    const ViewPos start = VCOORD(AXISPOS(x1, l.PLEN), AXISPOS(y1, l.PLEN), AXISPOS(z1, l.PLEN));
    const ViewPos end = VCOORD(AXISPOS(x2, l.PLEN), AXISPOS(y2, l.PLEN), AXISPOS(z2, l.PLEN));
    canvas_line(to, COLAXIS, narrow16(start.VX + l.VX0), narrow16(start.VY + l.VY0),
                narrow16(end.VX + l.VX0), narrow16(end.VY + l.VY0));
    return end;
}

ViewPos AXISLINE(const Layout& l, std::int16_t x1, std::int16_t y1, std::int16_t z1,
                 std::int16_t x2, std::int16_t y2, std::int16_t z2) {
    SETCOLOR(COLAXIS);
    return axis_line(screen_canvas(), l, x1, y1, z1, x2, y2, z2);
}

void axis_draw(const Picture& pic, const Canvas& to, std::int32_t scale) {
    const Layout& l = pic.layout;
    const PictureParams& p = pic.params;
    const PictureAxes& a = p.axes;
    const bool turned = a != PictureAxes{};
    const auto name = [&](Param at) { return turned ? param_name(at) : nullptr; };
    axis_label(to, l, family_draw(to, l, kFamilies[0]), 40, param_dir(p, a.x), 'x', name(a.x),
               scale);
    axis_label(to, l, family_draw(to, l, kFamilies[1]), 20, param_dir(p, a.y), 'y', name(a.y),
               scale);
    axis_label(to, l, family_draw(to, l, kFamilies[2]), 20, param_dir(p, a.z), 'z', name(a.z),
               scale);
    family_draw(to, l, kFamilies[3]);
    // The view origin is the sample (0, 0, 0), just inside the grid corner.
    canvas_text(to, COLAXIS, narrow16(l.VX0 - 15 * scale), l.VY0, "0", scale);
    family_draw(to, l, kFamilies[4]);
    family_draw(to, l, kFamilies[5]);
}

// The bounds are strict on purpose: column VX = 0, where the samples with
// PX = PY = 0 fall, is cleared even where a point was plotted, and so is row
// VY = 128, which no point reaches.
bool axis_keep(const AHIDETYP& AHIDE, std::int32_t VX, std::int32_t VY) {
    return VX > 0 && VX < 512 && VY > -384 && VY < 128 && HIDDEN(AHIDE, narrow16(VX), narrow16(VY));
}

// Column by column from the left, each column from the top. Only the coverage
// map decides what stays; the screen is never read back. Columns outside the
// map and the rows above and below it are cleared as whole runs; only the
// band in between asks the map.
void axis_erase(const Layout& l, const AHIDETYP& AHIDE, const Canvas& to) {
    canvas_touch(to);
    const std::int32_t maxx = to.w - 1;
    const std::int32_t maxy = to.h - 1;
    // Screen rows of the view rows -383 ... 127, within the screen.
    const std::int32_t top = std::max<std::int32_t>(0, -383 + l.VY0);
    const std::int32_t bottom = std::min<std::int32_t>(maxy, 127 + l.VY0);
    for (std::int32_t x = 0; x <= maxx; ++x) {
        const std::int32_t VX = x - l.VX0;
        if (VX <= 0 || VX >= 512 || top > bottom) {
            clear_run(to, x, 0, maxy);
            continue;
        }
        clear_run(to, x, 0, top - 1);
        for (std::int32_t y = top; y <= bottom; ++y) {
            if (!axis_keep(AHIDE, VX, y - l.VY0)) {
                canvas_put(to, x, y, 0);
            }
        }
        clear_run(to, x, bottom + 1, maxy);
    }
}
