#include "render/julia.h"

#include <algorithm>
#include <vector>

namespace {

// Points of a band of rows, at least: enough that the threads' start and
// the look between bands cost little, few enough that a band takes a
// small part of a display refresh.
constexpr int kBandPoints = 16384;

}  // namespace

JuliaStats draw_julia(const JuliaRule& rule, const JuliaSample& s, const JuliaRegion& r,
                      PanelImage& panel, DrawingContext& ctx,
                      const std::function<bool(int rows)>& go_on, JuliaKernel kernel) {
    const DrawingContext::InUse use(ctx);
    JuliaStats st;
    const JuliaGrid g = julia_grid(panel.w, panel.h);
    if (g.w <= 0 || g.h <= 0) {
        st.whole = true;
        return st;
    }
    const std::size_t w = static_cast<std::size_t>(g.w);
    std::vector<std::uint8_t> base(w * static_cast<std::size_t>(g.h));
    const int threads = ctx.threads();
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(threads), 0);
    // A row's counts for every thread (a job must not throw, so nothing is
    // taken in one).
    std::vector<std::int32_t> counts(static_cast<std::size_t>(threads) * w);
    // Re u of every column, the same in every row.
    std::vector<std::int64_t> UR(w);
    for (int x = 0; x < g.w; ++x) {
        UR[static_cast<std::size_t>(x)] = julia_re(rule, r, g, x);
    }
    const int band = std::max(1, kBandPoints / g.w);
    for (int y0 = 0; y0 < g.h; y0 += band) {
        if (go_on && !go_on(y0)) {
            return st;
        }
        const int rows = std::min(band, g.h - y0);
        ctx.pool().run(threads, rows, [&](int i, int t) {
            const int y = y0 + i;
            std::int32_t* count = counts.data() + static_cast<std::size_t>(t) * w;
            julia_row_counts(rule, s, UR.data(), g.w, julia_im(rule, r, g, y), count, kernel);
            std::uint8_t* row = base.data() + static_cast<std::size_t>(y) * w;
            std::uint64_t sum = 0;
            for (std::size_t x = 0; x < w; ++x) {
                row[x] = julia_base(rule, count[x]);
                sum += static_cast<std::uint64_t>(count[x]);
            }
            sums[static_cast<std::size_t>(t)] += sum;
        });
    }
    ctx.pool().run(threads, g.h,
                   [&](int y, int) { julia_colour_rows(base, g, y, y + 1, panel.pix.data()); });
    julia_draw_orbits(rule, s, r, panel);
    st.whole = true;
    st.points = w * static_cast<std::size_t>(g.h);
    for (const std::uint64_t v : sums) {
        st.iterations += v;
    }
    return st;
}
