// The fast slice: rows on the worker pool, each row tested in SIMD lanes and
// shaded from one plotted sample to the next; the points gathered by thread
// and applied afterwards on the calling thread.
#include "testing/slice_sweep.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/check.h"
#include "render/fast/row.h"
#include "volume/hide.h"

using namespace fast;

namespace {

// The coverage a row of the per-slice sweep reads: the map as it was before
// the slice (AHIDE, which the rows leave alone) and the snapshot.
struct MapCoverage {
    const AHIDETYP& AHIDE;
    const AHIDETYP& snap;
    // hid of a row: which of its samples lie on covered positions.
    void row(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, std::uint8_t* hid) const {
        row_hidden_by([&](int ofs) { return unsigned{AHIDE.b[ofs]}; }, PLEN, PY, PZ, hid);
    }
    // The exposure probes above a sample.
    bool now(std::int16_t VX, std::int16_t VY) const { return HIDDEN(AHIDE, VX, VY); }
    // The edge probe, in the snapshot.
    bool old(std::int16_t VX, std::int16_t VY) const { return HIDDENOLD(&snap, VX, VY); }
};

// The threads' parts and the summary of the slice's last row, kept from
// slice to slice.
struct FastSliceBuffer {
    std::vector<FastPart> parts;
    FastRow last;
};
FastSliceBuffer& buf() {
    thread_local FastSliceBuffer buf;  // one for every thread that draws
    return buf;
}

}  // namespace

SweepStats fast_slice_on(DrawingContext& ctx, const SliceIn& slice_in, const Canvas& to,
                         SweepState& s, AHIDETYP& AHIDE, const AHIDETYP& snap) {
    const DrawingContext::InUse in_use(ctx);
    SliceIn in = slice_in;
    in.kernel = kernel_for(ctx.kernel(), in);
    C3_ASSERT(in.kernel != nullptr, "a context's kernel runs on this processor");
    int threads = ctx.threads();
    const std::int16_t PLEN = in.layout.PLEN;
    SweepStats st;
    st.samples = static_cast<std::uint64_t>(PLEN) * static_cast<std::uint64_t>(PLEN);
    if (PLEN <= 0) {
        return st;
    }
    threads = std::max(1, threads);
    FastSliceBuffer& b = buf();
    if (b.parts.size() < static_cast<std::size_t>(threads)) {
        b.parts.resize(static_cast<std::size_t>(threads));
    }
    for (int w = 0; w < threads; ++w) {
        FastPart& p = b.parts[static_cast<std::size_t>(w)];
        p.plots.clear();
        p.st = SweepStats{};
        p.last_plot_row = -1;
    }
    const bool PLANE1 = s.PLANE1;
    const MapCoverage map_cov{AHIDE, snap};
    ctx.pool().run(threads, PLEN, [&](int PY, int w) {
        FastPlot plots[PMAX];
        FastRow r;
        fast_row(in, PLANE1, map_cov, static_cast<std::int16_t>(PY), r, plots);
        FastPart& p = b.parts[static_cast<std::size_t>(w)];
        p.plots.insert(p.plots.end(), plots, plots + r.n_plots);
        p.st += r.st;
        if (r.col_set && PY > p.last_plot_row) {
            p.last_plot_row = PY;
            p.COLNEW = r.COLNEW;
        }
        if (PY == PLEN - 1) {
            b.last = r;
        }
    });

    // The threads' parts in any order; COLNEW is that of the last row that
    // plotted anything, or kept.
    std::int16_t COLNEW = s.COLNEW;
    int last_plot_row = -1;
    for (int w = 0; w < threads; ++w) {
        const FastPart& p = b.parts[static_cast<std::size_t>(w)];
        plot_part(p, in.layout, to, AHIDE);
        st += p.st;
        if (p.last_plot_row > last_plot_row) {
            last_plot_row = p.last_plot_row;
            COLNEW = p.COLNEW;
        }
    }
    slice_registers(b.last, COLNEW, s);
    return st;
}

SliceFn fast_slice(DrawingContext& ctx) {
    return [&ctx](const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                  const AHIDETYP& snap) { return fast_slice_on(ctx, in, to, s, AHIDE, snap); };
}
