// The filled Julia set of the cubic f(u) = u^3 - 3a^2 u + b of one sample,
// as a panel of pixels: its portable definition, point by point with the
// orbit test from a given point (orbit_from_at, volume/orbit_at.h). Explore
// mode, the page and the render tool show it (render/julia.h draws it
// fast, with exactly these pixels).
//
// - The rule: the panel takes from its picture the width of the
//   arithmetic, the iteration limit and the colour rule (julia_rule).
// - The region: pixel (x, y) of a w x h panel stands for
//     u = (UR + [(x - cx) reach / k]) + i (UI + [(cy - y) reach / k]),
//   cx = w / 2, cy = h / 2 (rounded down), k = (min(w, h) - 1) / 2
//   (rounded down, at least 1), [ ] rounded to the nearest unit, an exact
//   half away from zero, in the width's units; a u beyond the width's
//   range is taken at its end, where the orbit escapes at once. So the
//   centre (UR, UI) lies at pixel (cx, cy), Im u grows upwards, and the
//   pixels k away from it along the shorter side lie reach away. The
//   default region is centred on 0 with a reach of 2: the orbit test stops
//   at |u| >= 2, so it shows every point whose orbit takes a step, the
//   whole filled Julia set as the test sees it, for every a and b.
// - The colours: the count of the orbit test from u with the sample's a
//   and b, classified by the picture's colour rule (col_class,
//   volume/sweep_slice.h): nothing plotted is black; a plotted pixel has
//   its base colour in the middle band, or in the bright band where the
//   pixel to its right or the one below has another base colour (or none),
//   so that the edges of the escape classes stand out, as the picture's
//   edges do.
// - Over it the critical orbits, of -a and then of +a, each in a colour of
//   its own (platform/panel.h): their first kJuliaOrbitSteps steps as
//   points joined by lines.
#pragma once

#include <cstdint>
#include <vector>

#include "common/orbit_rule.h"
#include "common/state.h"
#include "params/picture.h"
#include "platform/panel.h"

// What the panel takes from its picture.
struct JuliaRule {
    int bits = 16;  // the width: 16, 32 or 64
    std::int32_t ITERMAX = 0;
    std::int32_t ITERMIN = 0;
    std::int32_t COLSTEP = 1;
    bool FILLED = false;
    bool operator==(const JuliaRule&) const = default;
};

// The rule of the panels of picture p: its width, limit and colour rule.
JuliaRule julia_rule(const PictureParams& p);

// The sample: a = AR + i AI, b = BR + i BI, in the rule's units.
struct JuliaSample {
    std::int64_t AR = 0, AI = 0, BR = 0, BI = 0;
    bool operator==(const JuliaSample&) const = default;
};

// The sample at indices (PX, PY, PZ) of the cube of picture pic, as the
// sweep tests it.
JuliaSample julia_sample_at(const Picture& pic, int PX, int PY, int PZ);

// The region: its centre, and how far from it the pixels k away lie, in
// the rule's units.
struct JuliaRegion {
    std::int64_t UR = 0, UI = 0;
    std::int64_t reach = 0;
    bool operator==(const JuliaRegion&) const = default;
};

// Centred on 0, a reach of 2.
JuliaRegion julia_region_default(int bits);

// How a w x h panel lays its pixels: cx, cy and k of the region's formula.
struct JuliaGrid {
    int w = 0, h = 0;
    int cx = 0, cy = 0, k = 1;
};
JuliaGrid julia_grid(int w, int h);

// Re u of column x and Im u of row y.
std::int64_t julia_re(const JuliaRule& rule, const JuliaRegion& r, const JuliaGrid& g, int x);
std::int64_t julia_im(const JuliaRule& rule, const JuliaRegion& r, const JuliaGrid& g, int y);

// The count of the point u: the orbit test from u with the sample's a and
// b at the rule's width and limit.
std::int32_t julia_count(const JuliaRule& rule, const JuliaSample& s, std::int64_t UR,
                         std::int64_t UI);

// The base colour of a count by the rule: col_class's 0 ... 5.
std::uint8_t julia_base(const JuliaRule& rule, std::int32_t count);

// The counts of row y of the panel, w of them into count.
void julia_row_portable(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                        const JuliaGrid& g, int y, std::int32_t* count);

// Rows y0 ... y1 - 1 of the panel's colours (without the orbits) from the
// base colours of every pixel (w x h, row-major): the middle band, or the
// bright one at an edge.
void julia_colour_rows(const std::vector<std::uint8_t>& base, const JuliaGrid& g, int y0, int y1,
                       std::uint8_t* pix);

// The steps of the critical orbits drawn over the panel.
constexpr int kJuliaOrbitSteps = 24;

// A critical orbit: its count at the rule's limit (0 when the sample's
// set-up fails), and its points, the start point first and at most
// kJuliaOrbitSteps steps of it (none when the set-up fails).
struct JuliaOrbit {
    std::int32_t count = 0;
    std::vector<std::int64_t> UR, UI;
};
// The orbit from -a (MinusA) or from +a (PlusA).
JuliaOrbit julia_orbit(const JuliaRule& rule, const JuliaSample& s, OrbitRule from);

// The critical orbits drawn over the panel's colours: -a's, then +a's,
// each point a 3 x 3 dot, each joined to the next by a line.
void julia_draw_orbits(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                       PanelImage& panel);

// The whole panel, w x h, pixel by pixel: the definition that the fast
// drawing is held to.
PanelImage julia_panel_portable(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                                int w, int h);
