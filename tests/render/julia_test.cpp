// The Julia panel drawn fast equals its portable definition pixel for
// pixel: three samples by three pictures' rules, at every width, on one
// thread and on several, at sizes with rows shorter and longer than the
// lanes take at once; and a drawing stops when asked.
#include "render/julia.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "params/presets.h"
#include "render/fast/julia_rows.h"
#include "render/fast/row_kernels.h"
#include "support/drawing.h"
#include "volume/julia.h"

namespace {

struct PanelCase {
    const char* name;
    int picture;  // whose rule
    // a and b in 16-bit units, scaled exactly to the other widths
    std::int64_t AR, AI, BR, BI;
};

// Picture 1's rule on a connected set, picture 5's (limit 50, the set
// itself left out) near its cube, picture 4's on a set that both critical
// orbits leave.
const PanelCase kCases[] = {
    {"picture1_connected", 1, 1024, 1024, 410, -819},
    {"picture5_band", 5, 3011, -553, 143, 0},
    {"picture4_dust", 4, -4506, 2458, 3686, 0},
};

JuliaSample at_width(const PanelCase& c, int bits) {
    const std::int64_t k = std::int64_t{1} << (bits - 16);
    return {c.AR * k, c.AI * k, c.BR * k, c.BI * k};
}

JuliaRule rule_of(const PanelCase& c, int bits) {
    JuliaRule r = julia_rule(kPresets[static_cast<std::size_t>(c.picture - 1)]);
    r.bits = bits;
    return r;
}

// The first pixel where two panels differ, or nothing.
std::string first_difference(const PanelImage& a, const PanelImage& b) {
    if (a.w != b.w || a.h != b.h) {
        return "sizes differ";
    }
    for (std::size_t i = 0; i < a.pix.size(); ++i) {
        if (a.pix[i] != b.pix[i]) {
            return "pixel " + std::to_string(i % static_cast<std::size_t>(a.w)) + "," +
                   std::to_string(i / static_cast<std::size_t>(a.w)) + ": " +
                   std::to_string(a.pix[i]) + " and " + std::to_string(b.pix[i]);
        }
    }
    return "";
}

}  // namespace

TEST(JuliaDrawing, EqualsThePortablePanel) {
    struct Size {
        int w, h;
    };
    for (const PanelCase& c : kCases) {
        for (const int bits : {16, 32, 64}) {
            const JuliaRule rule = rule_of(c, bits);
            const JuliaSample s = at_width(c, bits);
            const JuliaRegion r = julia_region_default(bits);
            for (const Size size : {Size{480, 480}, Size{601, 97}, Size{31, 200}}) {
                const PanelImage want = julia_panel_portable(rule, s, r, size.w, size.h);
                for (const int threads : {1, 6}) {
                    DrawingContext ctx(on_threads(threads));
                    PanelImage got(size.w, size.h);
                    const JuliaStats st = draw_julia(rule, s, r, got, ctx);
                    EXPECT_TRUE(st.whole);
                    EXPECT_EQ(st.points, static_cast<std::uint64_t>(size.w) * size.h);
                    EXPECT_EQ(first_difference(got, want), "")
                        << c.name << " at " << bits << " bits, " << size.w << "x" << size.h
                        << " on " << threads << " threads";
                }
            }
        }
    }
}

// Every row of a zoomed region, where orbits run long, in the lanes and in
// the portable row.
TEST(JuliaDrawing, RowsInTheLanesAreThePortableRows) {
    for (const PanelCase& c : kCases) {
        for (const int bits : {16, 32, 64}) {
            JuliaRule rule = rule_of(c, bits);
            rule.ITERMAX = 300;
            const JuliaSample s = at_width(c, bits);
            // A tenth of the default region about its first point of the
            // -a orbit.
            JuliaRegion r = julia_region_default(bits);
            r.reach /= 10;
            r.UR = -s.AR / 3;
            r.UI = -s.AI / 3;
            const JuliaGrid g = julia_grid(300, 40);
            std::vector<std::int64_t> UR(300);
            for (int x = 0; x < 300; ++x) {
                UR[static_cast<std::size_t>(x)] = julia_re(rule, r, g, x);
            }
            std::vector<std::int32_t> fast(300), slow(300), want(300);
            for (int y = 0; y < 40; ++y) {
                const std::int64_t UI = julia_im(rule, r, g, y);
                julia_row_counts(rule, s, UR.data(), 300, UI, fast.data());
                julia_row_counts(rule, s, UR.data(), 300, UI, slow.data(), JuliaKernel::Portable);
                julia_row_portable(rule, s, r, g, y, want.data());
                ASSERT_EQ(fast, want) << c.name << " at " << bits << " bits, row " << y;
                ASSERT_EQ(slow, want) << c.name << " at " << bits << " bits, row " << y;
            }
        }
    }
}

// go_on is asked between bands; no stops the drawing there.
TEST(JuliaDrawing, StopsWhenAsked) {
    const PanelCase& c = kCases[0];
    DrawingContext ctx(on_threads(2));
    PanelImage p(480, 480);
    int asked = 0;
    const JuliaStats st = draw_julia(rule_of(c, 16), at_width(c, 16), julia_region_default(16), p,
                                     ctx, [&](int) { return ++asked < 2; });
    EXPECT_FALSE(st.whole);
    EXPECT_EQ(asked, 2);
    // The context serves the next drawing.
    int again = 0;
    const auto count = [&](int) { return ++again > 0; };
    EXPECT_TRUE(
        draw_julia(rule_of(c, 16), at_width(c, 16), julia_region_default(16), p, ctx, count).whole);
    EXPECT_GT(again, 2);
}
