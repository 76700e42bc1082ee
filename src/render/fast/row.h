// One row of the fast renderer, shared by the per-slice sweep and the wave:
// which samples of the row are hidden, their orbit tests in SIMD lanes, and
// the shading from one plotted sample to the next. The coverage the row asks
// comes from cov, which the two sweeps supply in their own ways.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/check.h"
#include "common/consts.h"
#include "common/fixed.h"
#include "platform/canvas.h"
#include "render/fast/count_table.h"
#include "render/fast/orbit.h"
#include "volume/cover_map.h"
#include "volume/hide.h"
#include "volume/row_samples.h"
#include "volume/sweep_slice.h"

namespace fast {

// Samples of a row at most: a poster's cube (render/poster.h) has up to
// 2048 a side. The row kernels take a row in pieces of kRowSamplesMax.
constexpr int kRowMax = 2048;
static_assert(PMAX % kRowSamplesMax == 0 && kRowMax % kRowSamplesMax == 0);

// The coverage adapter: what a row asks of the coverage while it is drawn.
// row() marks in hid which samples of row PY of slice PZ lie on covered view
// positions; now() is an exposure probe into the coverage as the slice sees
// it, old() the edge probe into the snapshot. The slice-at-a-time sweep reads
// the coverage map itself; the wave sweep reads its owner map, in which a
// position counts as covered when a slice above has drawn on it.
template <class C>
concept CoverageAdapter = requires(const C& c, std::int16_t PLEN, std::int16_t PY, std::int16_t PZ,
                                   std::uint8_t* hid, std::int16_t VX, std::int16_t VY) {
    c.row(PLEN, PY, PZ, hid);
    { c.now(VX, VY) } -> std::convertible_to<bool>;
    { c.old(VX, VY) } -> std::convertible_to<bool>;
};

struct FastPlot {
    std::int16_t VX, VY, col;
    std::int32_t it;  // the sample's escape count
};

// What a row knows of its samples from the drawing before (first hits,
// render/fast/first_hits.h): of the samples that hid does not hide, those
// that were tested then and not plotted, and those that were plotted, with
// their counts. row() returns how many it knows; when any, skip[PX] is 1
// for a hidden or known sample (0 for one to test), bit PX of plotted is
// set for a known plotted one, it[PX] is its count and rest the number of
// samples left to test. With none it may have left them as they were.
template <class P>
concept PriorAdapter = requires(const P& p, std::int16_t PLEN, std::int16_t PY, std::int16_t PZ,
                                const std::uint8_t* hid, std::uint8_t* skip, std::uint64_t* plotted,
                                std::int32_t* it, int& rest) {
    { p.row(PLEN, PY, PZ, hid, skip, plotted, it, rest) } -> std::convertible_to<int>;
};

// No drawing before.
struct NoPrior {
    int row(std::int16_t, std::int16_t, std::int16_t, const std::uint8_t*, std::uint8_t*,
            std::uint64_t*, std::int32_t*, int&) const {
        return 0;
    }
};

// What one row leaves, besides its points: their number, its counts, and
// the registers as the row ends them.
struct FastRow {
    int n_plots = 0;
    SweepStats st;
    std::uint8_t DOTSEQ = 0, HIDSEQ = 0;
    bool col_set = false;  // the row wrote COLNEW
    std::int16_t COLNEW = 0, COLOLD = 0;
    std::int16_t VXOLD = 0, VYOLD = 0;
};

// Bit k of a bit set held in 64-bit words.
inline bool bit_set(const std::uint64_t* set, int k) {
    return (set[k >> 6] >> (k & 63) & 1) != 0;
}

// The brightening rules of the sweep for plotted sample PX, whose base colour
// is col, now that sample nx = PX + 1 of the row is known: whether nx is
// hidden or plotted, and the coverage around it. Arrays by sample of the row.
template <CoverageAdapter Coverage>
std::int16_t shade(std::int16_t col, const SliceIn& in, bool PLANE1, const Coverage& cov,
                   std::int16_t PY, std::int16_t PX, const std::uint8_t* hid,
                   const std::uint64_t* plotted) {
    const std::int16_t PLEN = in.layout.PLEN;
    const std::int16_t PZ = in.PZ;
    const std::int16_t nx = static_cast<std::int16_t>(PX + 1);
    if (nx == PLEN) {
        // The last sample of the row lies on the side face: brightest band.
        while (col < 11) {
            col = static_cast<std::int16_t>(col + 5);
        }
        return col;
    }
    const ViewPos v = VCOORD(nx, PY, PZ);
    const std::int16_t VXOLD = narrow16(PX + PY);
    // The first row of a slice is never brightened here, nor a point
    // followed by a hidden one, nor one whose neighbour in the row before is
    // covered in the snapshot.
    if (hid[nx] || PY == 0 || cov.old(sub16(VXOLD, 1), v.VY)) {
        return col;
    }
    if (!bit_set(plotted, nx)) {
        col = static_cast<std::int16_t>(col + 5);  // a run of plotted samples ends here
    }
    if (!PLANE1) {
        return static_cast<std::int16_t>(col + 5);
    }
    // Below a skipped slice: brighter only when none of the samples nx - 3
    // ... nx of the row is hidden and nothing is drawn in the two slices
    // above nx (a slice that does not exist counts as free).
    for (int k = nx - 3; k <= nx; ++k) {
        if (k >= 0 && hid[k]) {
            return col;
        }
    }
    if ((PZ < PLEN - 1 && cov.now(v.VX, sub16(v.VY, 1))) ||
        (PZ < PLEN - 2 && cov.now(v.VX, sub16(v.VY, 2)))) {
        return col;
    }
    return static_cast<std::int16_t>(col + 5);
}

// The last seven samples of a row as the sweep's shift registers hold them
// after the row: bit 6 for the last sample, bit 0 for the seventh from last.
template <class FlagFn>
std::uint8_t seq_of(FlagFn&& flag, std::int16_t PLEN) {
    std::uint32_t seq = 0;
    for (int k = 0; k < 7 && k < PLEN; ++k) {
        seq |= (flag(PLEN - 1 - k) ? 1u : 0u) << (6 - k);
    }
    return static_cast<std::uint8_t>(seq);
}

// Eight flags, one byte each (0 or 1), from the bits of an 8-bit mask, bit 0
// first: a whole column of the map spread over eight samples at once.
struct Spread {
    std::uint8_t f[256][8];
};
constexpr Spread spread_of() {
    Spread t{};
    for (int m = 0; m < 256; ++m) {
        for (int b = 0; b < 8; ++b) {
            t.f[m][b] = static_cast<std::uint8_t>(m >> b & 1);
        }
    }
    return t;
}
inline constexpr Spread kSpread = spread_of();

// hid[PX] := whether sample (PX, PY, PZ) lies on a covered view position, for
// PX = 0 ... PLEN - 1.
//
// The samples whose VX = PX + PY lies in 8c ... 8c + 7 have their bits in
// column byte c of the map, two by two in the four rows VY = 4c - PY - PZ
// ... 4c - PY - PZ + 3 (the two samples of a pair share their row, the first
// of them at an even VX): four bytes one after the other. A column that the
// row covers whole is read at once; the partial ones at the two ends of the
// row position by position. byte(offset) reads a byte of the map.
template <class ByteFn>
void row_hidden_by(ByteFn&& byte, std::int16_t PLEN, std::int16_t PY, std::int16_t PZ,
                   std::uint8_t* hid) {
    const int first_c = (PY + 7) / 8;   // the first whole column
    const int end_c = (PY + PLEN) / 8;  // past the last whole column
    const int whole_from = end_c > first_c ? 8 * first_c - PY : PLEN;
    const int whole_to = end_c > first_c ? 8 * end_c - PY : PLEN;
    for (int PX = 0; PX < PLEN; ++PX) {
        if (PX == whole_from) {
            PX = whole_to;
            if (PX >= PLEN) {
                break;
            }
        }
        const ViewPos v = VCOORD(static_cast<std::int16_t>(PX), PY, PZ);
        hid[PX] = static_cast<std::uint8_t>(byte(ahide_offset(v.VX, v.VY)) >> (v.VX & 7) & 1);
    }
    for (int c = first_c; c < end_c; ++c) {
        const int b = c * kAhideRows + (4 * c - PY - PZ + kAhideRow0);
        const unsigned m = (byte(b) & 0x03u) | (byte(b + 1) & 0x0Cu) | (byte(b + 2) & 0x30u) |
                           (byte(b + 3) & 0xC0u);
        std::memcpy(hid + 8 * c - PY, kSpread.f[m], 8);
    }
}

// The outcome of a row's orbit tests, piece by piece of the kernel's rows:
// which samples are kept (plotted) and their counts, as RowCounts has
// them, for a row of up to kRowMax samples.
struct RowTests {
    int tested = 0;
    std::uint64_t iter_sum = 0;
    int reused = 0;
    std::uint64_t kept[kRowMax / 64];
    std::int32_t it[kRowMax];
};

// Draw row PY of slice in.PZ into R, its points in the order the sweep
// plots them into plots (room for PLEN: every sample of the row is plotted
// at most once). cov answers what the row asks of the coverage: row for its
// own positions, now for the probes above a sample, old for the edge probe
// (all of them as the slices above this one left it). With counts, the
// counts come from that table where it has them; prior tells the outcome of
// the samples that the drawing before tested, which then take no test.
//
// First which samples are hidden; then the orbit tests of the others, all at
// once (a longer row than the kernel's in pieces of kOrbitRowMax), which
// hand back the counts of the plotted ones. Plotted points are few, so the
// shading goes from one plotted sample to the next rather than through
// every sample.
template <CoverageAdapter Coverage, PriorAdapter Prior = NoPrior>
void fast_row(const SliceIn& in, bool PLANE1, const Coverage& cov, std::int16_t PY, FastRow& r,
              FastPlot* plots, CountTable* counts = nullptr, const Prior& prior = {}) {
    const std::int16_t PLEN = in.layout.PLEN;
    const std::int16_t PZ = in.PZ;
    C3_ASSERT(PLEN >= 0 && PLEN <= kRowMax, "a row of the cube is kRowMax samples at most");
    C3_ASSERT(in.kernel != nullptr, "a row is tested with the kernel its drawing chose");
    const int words = (PLEN + 63) / 64;  // of the row's bit sets

    // Room for PLEN rounded up to 16 (the first hits look at 16 at a time),
    // the samples past the row hidden.
    std::uint8_t hid[kRowMax + 16];
    cov.row(PLEN, PY, PZ, hid);
    std::memset(hid + PLEN, 1, 16);
    std::uint8_t skip[kRowMax + 16];
    std::uint64_t known_plotted[kRowMax / 64];
    std::int32_t known_it[kRowMax];
    int n_rest = 0;  // samples left to test, when any are known
    const int n_known = prior.row(PLEN, PY, PZ, hid, skip, known_plotted, known_it, n_rest);

    const RowSamples row = slice_row(in, PY);
    const std::uint8_t* to_skip = n_known > 0 ? skip : hid;
    RowTests o;
    std::memset(o.kept, 0, sizeof(std::uint64_t) * static_cast<std::size_t>(words));
    // A row whose samples are all hidden or known takes no test.
    if (n_known == 0 || n_rest > 0) {
        for (int x0 = 0; x0 < PLEN; x0 += kRowSamplesMax) {
            RowSamples t = row_piece(row, x0, std::min<int>(kRowSamplesMax, PLEN - x0));
            t.skip = to_skip + x0;
            // Plotted: from ITERMIN to ITERMAX - 1, and from ITERMAX up when FILLED.
            t.keep_min = in.ITERMIN;
            t.keep_max = in.FILLED ? INT32_MAX : in.ITERMAX - 1;
            RowCounts c;
            if (counts != nullptr) {
                o.reused +=
                    counts->orbit_row(t, {in.AR.dy, in.AI.dy, in.BR.dy, in.BI.dy}, c, in.kernel);
            } else {
                in.kernel(t, c);
            }
            o.tested += c.tested;
            o.iter_sum += c.iter_sum;
            std::memcpy(o.kept + x0 / 64, c.kept,
                        sizeof(std::uint64_t) * static_cast<std::size_t>((t.n + 63) / 64));
            for (int w = 0; w < (t.n + 63) / 64; ++w) {
                for (std::uint64_t bits = c.kept[w]; bits != 0; bits &= bits - 1) {
                    const int k = 64 * w + std::countr_zero(bits);
                    o.it[x0 + k] = c.it[k];
                }
            }
        }
    }
    if (n_known > 0) {
        o.tested += n_known;
        for (int w = 0; w < words; ++w) {
            o.kept[w] |= known_plotted[w];
            for (std::uint64_t bits = known_plotted[w]; bits != 0; bits &= bits - 1) {
                const int k = 64 * w + std::countr_zero(bits);
                o.it[k] = known_it[k];
            }
        }
    }

    int n_plot = 0;
    std::int16_t COLNEW = 0;
    for (int w = 0; w < words; ++w) {
        for (std::uint64_t bits = o.kept[w]; bits != 0; bits &= bits - 1) {
            const auto PX = static_cast<std::int16_t>(64 * w + std::countr_zero(bits));
            COLNEW = col_class(o.it[PX], in.ITERMIN, in.ITERMAX, in.FILLED, in.COLSTEP);
            const std::int16_t col = shade(COLNEW, in, PLANE1, cov, PY, PX, hid, o.kept);
            const ViewPos v = VCOORD(PX, PY, PZ);
            plots[n_plot++] = {v.VX, v.VY, col, o.it[PX]};
        }
    }

    r.n_plots = n_plot;
    r.st = SweepStats{};
    r.st.hidden = static_cast<std::uint64_t>(PLEN - o.tested);
    r.st.tested = static_cast<std::uint64_t>(o.tested);
    r.st.iterations = o.iter_sum;
    r.st.reused = static_cast<std::uint64_t>(o.reused);
    r.st.known = static_cast<std::uint64_t>(n_known);
    r.st.plotted = static_cast<std::uint64_t>(n_plot);
    r.DOTSEQ = seq_of([&](int k) { return bit_set(o.kept, k); }, PLEN);
    r.HIDSEQ = seq_of([&](int k) { return hid[k] != 0; }, PLEN);
    r.col_set = n_plot > 0;
    r.COLNEW = COLNEW;
    // COLOLD ends as COLNEW, raised to the brightest band when the last
    // sample was plotted, as the row end does.
    r.COLOLD = PLEN > 0 && bit_set(o.kept, PLEN - 1) ? plots[n_plot - 1].col : COLNEW;
    const ViewPos last = VCOORD(static_cast<std::int16_t>(PLEN - 1), PY, PZ);
    r.VXOLD = last.VX;
    r.VYOLD = last.VY;
}

// What a share of a slice's rows leaves (the rows one thread draws in the
// per-slice sweep, one block of rows in the wave): their points, their
// counts, and the last of its rows that plotted anything, with its COLNEW. A
// cache line of its own, so that the threads do not disturb one another.
struct alignas(64) FastPart {
    std::vector<FastPlot> plots;
    SweepStats st;
    int last_plot_row = -1;
    std::int16_t COLNEW = 0;
};

// Put the points of part P to the map (AHIDETYP, or a poster's CoverMap) and
// the canvas. The map only once the slice is done, since its rows read it as
// it was before; the points of one slice lie on distinct positions, so their
// order does not matter.
template <class Map>
void plot_part(const FastPart& p, const Layout& l, const Canvas& to, Map& AHIDE) {
    for (const FastPlot& q : p.plots) {
        C3_ASSERT(!HIDDEN(AHIDE, q.VX, q.VY), "every view position is plotted once at most");
        SETHIDDEN(AHIDE, q.VX, q.VY);
        canvas_put(to, add16(q.VX, l.VX0), add16(q.VY, l.VY0), q.col);
    }
}

// The registers a slice leaves in S: those of its last row last, with COLNEW
// that of the last row that plotted anything (or carried in). A last row
// that plotted nothing ends with COLOLD = COLNEW.
inline void slice_registers(const FastRow& last, std::int16_t COLNEW, SweepState& s) {
    s.DOTSEQ = last.DOTSEQ;
    s.HIDSEQ = last.HIDSEQ;
    s.COLNEW = COLNEW;
    s.COLOLD = last.col_set ? last.COLOLD : COLNEW;
    s.VXOLD = last.VXOLD;
    s.VYOLD = last.VYOLD;
}

}  // namespace fast
