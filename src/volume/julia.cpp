#include "volume/julia.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "common/width.h"
#include "params/picture.h"
#include "volume/orbit_at.h"
#include "volume/sweep_slice.h"

namespace {

// [n / d] for d > 0: to the nearest integer, an exact half away from zero.
Int128 round_div(Int128 n, Int128 d) {
    const Int128 m = n < 0 ? -n : n;
    const Int128 q = (2 * m + d) / (2 * d);
    return n < 0 ? -q : q;
}

// v at the end of the width's range where it lies beyond it.
std::int64_t clamp_width(Int128 v, int bits) {
    return static_cast<std::int64_t>(std::clamp<Int128>(v, width_min(bits), width_max(bits)));
}

// The pixel coordinate of an offset of u from the region's centre, the way
// back of julia_re and julia_im, held within a range where a double is
// exact and a line can still be clipped.
double pixel_of(Int128 offset, const JuliaRegion& r, const JuliaGrid& g) {
    constexpr Int128 kFar = Int128{1} << 40;
    const Int128 p = round_div(offset * g.k, std::max<Int128>(r.reach, 1));
    return static_cast<double>(std::clamp(p, -kFar, kFar));
}

void put(PanelImage& p, long long x, long long y, std::uint8_t colour) {
    if (x >= 0 && y >= 0 && x < p.w && y < p.h) {
        p.pix[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) +
              static_cast<std::size_t>(x)] = colour;
    }
}

// The line from (x0, y0) to (x1, y1), cut to the panel first (Liang and
// Barsky), then drawn pixel by pixel (Bresenham).
void line(PanelImage& p, double x0, double y0, double x1, double y1, std::uint8_t colour) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0;
    double t1 = 1;
    const double edges[4][2] = {{-dx, x0}, {dx, p.w - 1 - x0}, {-dy, y0}, {dy, p.h - 1 - y0}};
    for (const auto& [q, room] : edges) {
        if (q == 0) {
            if (room < 0) {
                return;  // beside the panel, and parallel to its edge
            }
            continue;
        }
        const double t = room / q;
        if (q < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return;
        }
    }
    long long ax = std::llround(x0 + t0 * dx);
    long long ay = std::llround(y0 + t0 * dy);
    const long long bx = std::llround(x0 + t1 * dx);
    const long long by = std::llround(y0 + t1 * dy);
    const long long sx = ax < bx ? 1 : -1;
    const long long sy = ay < by ? 1 : -1;
    const long long ex = std::llabs(bx - ax);
    const long long ey = -std::llabs(by - ay);
    long long err = ex + ey;
    for (;;) {
        put(p, ax, ay, colour);
        if (ax == bx && ay == by) {
            break;
        }
        const long long e2 = 2 * err;
        if (e2 >= ey) {
            err += ey;
            ax += sx;
        }
        if (e2 <= ex) {
            err += ex;
            ay += sy;
        }
    }
}

// Records the first points of an orbit.
struct OrbitPoints {
    JuliaOrbit& to;
    void start(std::int64_t, std::int64_t, std::int64_t UR, std::int64_t UI) { step(UR, UI); }
    void step(std::int64_t UR, std::int64_t UI) {
        if (to.UR.size() <= static_cast<std::size_t>(kJuliaOrbitSteps)) {
            to.UR.push_back(UR);
            to.UI.push_back(UI);
        }
    }
};

template <int B>
std::int32_t orbit_points(const JuliaSample& s, OrbitRule from, std::int32_t ITERMAX,
                          JuliaOrbit& o) {
    OrbitPoints rec{o};
    return orbit_seq_at<B>(s.AR, s.AI, s.BR, s.BI, from, ITERMAX, rec);
}

}  // namespace

JuliaRule julia_rule(const PictureParams& p) {
    JuliaRule r;
    r.bits = p.precision;
    r.ITERMAX = p.ITERMAX;
    r.ITERMIN = p.ITERMIN;
    r.COLSTEP = p.COLSTEP;
    r.FILLED = p.FILLED;
    return r;
}

JuliaSample julia_sample_at(const Picture& pic, int PX, int PY, int PZ) {
    // Each parameter as the sweep steps it, in the width's arithmetic.
    const CubeParams c = cube_params(pic);
    const auto value = [&](const CubeParam& q) {
        return wrap_width(static_cast<std::uint64_t>(q.start) +
                              static_cast<std::uint64_t>(PX) * static_cast<std::uint64_t>(q.dx) +
                              static_cast<std::uint64_t>(PY) * static_cast<std::uint64_t>(q.dy) +
                              static_cast<std::uint64_t>(PZ) * static_cast<std::uint64_t>(q.dz),
                          pic.params.precision);
    };
    return {value(c.AR), value(c.AI), value(c.BR), value(c.BI)};
}

JuliaRegion julia_region_default(int bits) {
    JuliaRegion r;
    r.reach = std::int64_t{2} << width_fraction(bits);
    return r;
}

JuliaGrid julia_grid(int w, int h) {
    JuliaGrid g;
    g.w = w;
    g.h = h;
    g.cx = w / 2;
    g.cy = h / 2;
    g.k = std::max(1, (std::min(w, h) - 1) / 2);
    return g;
}

std::int64_t julia_re(const JuliaRule& rule, const JuliaRegion& r, const JuliaGrid& g, int x) {
    return clamp_width(Int128{r.UR} + round_div(Int128{x - g.cx} * r.reach, g.k), rule.bits);
}

std::int64_t julia_im(const JuliaRule& rule, const JuliaRegion& r, const JuliaGrid& g, int y) {
    return clamp_width(Int128{r.UI} + round_div(Int128{g.cy - y} * r.reach, g.k), rule.bits);
}

std::int32_t julia_count(const JuliaRule& rule, const JuliaSample& s, std::int64_t UR,
                         std::int64_t UI) {
    return orbit_from_at_width(rule.bits, s.AR, s.AI, s.BR, s.BI, UR, UI, rule.ITERMAX);
}

std::uint8_t julia_base(const JuliaRule& rule, std::int32_t count) {
    // The colour rule of today's pictures, whose counts and limits are
    // 16-bit.
    return static_cast<std::uint8_t>(col_class(static_cast<std::int16_t>(count),
                                               static_cast<std::int16_t>(rule.ITERMIN),
                                               static_cast<std::int16_t>(rule.ITERMAX), rule.FILLED,
                                               static_cast<std::int16_t>(rule.COLSTEP)));
}

void julia_row_portable(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                        const JuliaGrid& g, int y, std::int32_t* count) {
    const std::int64_t UI = julia_im(rule, r, g, y);
    for (int x = 0; x < g.w; ++x) {
        count[x] = julia_count(rule, s, julia_re(rule, r, g, x), UI);
    }
}

void julia_colour_rows(const std::vector<std::uint8_t>& base, const JuliaGrid& g, int y0, int y1,
                       std::uint8_t* pix) {
    assert(base.size() == static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h));
    const auto at = [&](int x, int y) {
        return base[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w) +
                    static_cast<std::size_t>(x)];
    };
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < g.w; ++x) {
            const std::uint8_t c = at(x, y);
            const bool edge =
                (x + 1 < g.w && at(x + 1, y) != c) || (y + 1 < g.h && at(x, y + 1) != c);
            pix[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w) +
                static_cast<std::size_t>(x)] =
                c == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(c + (edge ? 10 : 5));
        }
    }
}

JuliaOrbit julia_orbit(const JuliaRule& rule, const JuliaSample& s, OrbitRule from) {
    assert(from == OrbitRule::MinusA || from == OrbitRule::PlusA);
    JuliaOrbit o;
    switch (rule.bits) {
        case 16:
            o.count = orbit_points<16>(s, from, rule.ITERMAX, o);
            break;
        case 32:
            o.count = orbit_points<32>(s, from, rule.ITERMAX, o);
            break;
        default:
            o.count = orbit_points<64>(s, from, rule.ITERMAX, o);
            break;
    }
    return o;
}

void julia_draw_orbits(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                       PanelImage& panel) {
    const JuliaGrid g = julia_grid(panel.w, panel.h);
    for (const auto& [from, colour] :
         {std::pair{OrbitRule::MinusA, kPanelMinusA}, std::pair{OrbitRule::PlusA, kPanelPlusA}}) {
        const JuliaOrbit o = julia_orbit(rule, s, from);
        std::vector<double> x, y;
        for (std::size_t i = 0; i < o.UR.size(); ++i) {
            x.push_back(g.cx + pixel_of(Int128{o.UR[i]} - r.UR, r, g));
            y.push_back(g.cy - pixel_of(Int128{o.UI[i]} - r.UI, r, g));
        }
        for (std::size_t i = 0; i + 1 < x.size(); ++i) {
            line(panel, x[i], y[i], x[i + 1], y[i + 1], colour);
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    put(panel, static_cast<long long>(x[i]) + dx, static_cast<long long>(y[i]) + dy,
                        colour);
                }
            }
        }
    }
}

PanelImage julia_panel_portable(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                                int w, int h) {
    const JuliaGrid g = julia_grid(w, h);
    std::vector<std::uint8_t> base(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::vector<std::int32_t> count(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        julia_row_portable(rule, s, r, g, y, count.data());
        for (int x = 0; x < w; ++x) {
            base[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(x)] =
                julia_base(rule, count[static_cast<std::size_t>(x)]);
        }
    }
    PanelImage panel(w, h);
    julia_colour_rows(base, g, 0, h, panel.pix.data());
    julia_draw_orbits(rule, s, r, panel);
    return panel;
}
