#include "render/poster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/check.h"
#include "common/fixed.h"
#include "render/plain_slice.h"
#include "volume/row_samples.h"

namespace {

void clear_maps(PosterBuffers& maps) {
    std::fill(maps.AHIDE.b.begin(), maps.AHIDE.b.end(), std::uint8_t{0});
    snapshot(&maps.snap, maps.AHIDE);
    maps.regs.PLANE1 = false;
}

// The slice loop of both poster sweeps: slice(e.in) draws a drawn slice.
template <class SliceDraw>
SweepStats poster_loop(const Picture& pic, PosterBuffers& maps, const Canvas& to,
                       const SliceCallback& after_slice, SliceDraw&& slice) {
    const std::vector<SlicePlan> plan = slice_plan(pic);
    clear_maps(maps);
    return slice_by_slice(plan, to, maps.regs, maps.AHIDE, maps.snap, nullptr, after_slice, slice);
}

// The orbit tests of one slice, row by row on several threads. A slice
// puts no two of its samples on one view position, so a sample is hidden
// in the slice's sweep exactly when it is hidden in the map from before
// the slice: the tests can all run first. Row PY's tested samples hand
// their counts to counts[PY * PLEN ...] in the order the sweep asks for
// them, a count where the colour class is all that matters.
struct SliceTests {
    std::vector<std::int32_t> counts;
    std::vector<int> tested;              // of every row
    std::vector<std::uint64_t> iter_sum;  // of every row
};

// How many counts the rows of a slice stored.
[[maybe_unused]] std::uint64_t stored(const SliceTests& t) {
    std::uint64_t n = 0;
    for (const int k : t.tested) {
        n += static_cast<std::uint64_t>(k);
    }
    return n;
}

void row_tests(const SliceIn& in, const CoverMap& snap, std::int16_t PY, SliceTests& t) {
    const std::int16_t PLEN = in.layout.PLEN;
    const std::size_t at = static_cast<std::size_t>(PY) * static_cast<std::size_t>(PLEN);
    // A count that the sweep's colour class makes 0, like every count the
    // kernel does not hand back: below ITERMIN when FILLED (then ITERMIN is
    // above 0), ITERMAX otherwise.
    const std::int32_t unplotted = in.FILLED ? 0 : in.ITERMAX;
    const RowSamples row = slice_row(in, PY);
    int n_tested = 0;
    std::uint64_t sum = 0;
    for (int x0 = 0; x0 < PLEN; x0 += kRowSamplesMax) {
        const int n = std::min<int>(kRowSamplesMax, PLEN - x0);
        std::uint8_t hid[kRowSamplesMax];
        for (int k = 0; k < n; ++k) {
            const ViewPos v = VCOORD(static_cast<std::int16_t>(x0 + k), PY, in.PZ);
            hid[k] = HIDDEN(snap, v.VX, v.VY) ? 1 : 0;
        }
        // The row's samples x0 ... x0 + n - 1.
        RowSamples r = row;
        r.n = n;
        for (RowParam* p : {&r.AR, &r.AI, &r.BR, &r.BI}) {
            p->start = static_cast<std::int64_t>(static_cast<std::uint64_t>(p->start) +
                                                 static_cast<std::uint64_t>(x0) *
                                                     static_cast<std::uint64_t>(p->step));
        }
        r.skip = hid;
        r.keep_min = in.ITERMIN;
        r.keep_max = in.FILLED ? INT32_MAX : in.ITERMAX - 1;
        RowCounts o;
        in.kernel(r, o);
        for (int k = 0; k < n; ++k) {
            if (hid[k] == 0) {
                const bool kept = ((o.kept[k / 64] >> (k % 64)) & 1) != 0;
                t.counts[at + static_cast<std::size_t>(n_tested++)] = kept ? o.it[k] : unplotted;
            }
        }
        sum += o.iter_sum;
    }
    t.tested[static_cast<std::size_t>(PY)] = n_tested;
    t.iter_sum[static_cast<std::size_t>(PY)] = sum;
}

}  // namespace

SweepStats poster_reference_slice(const SliceIn& in, const Canvas& to, SweepState& s,
                                  CoverMap& AHIDE, const CoverMap& snap) {
    return plain_slice(in, to, s, AHIDE, snap);
}

SweepStats draw_poster_by(PosterSliceFn slice, const Picture& pic, PosterBuffers& maps,
                          const Canvas& to, const SliceCallback& after_slice) {
    return poster_loop(pic, maps, to, after_slice, [&](const SliceIn& in) {
        return slice(in, to, maps.regs, maps.AHIDE, maps.snap);
    });
}

SweepStats draw_poster(const Picture& pic, PosterBuffers& maps, const Canvas& to,
                       DrawingContext& ctx, const SliceCallback& after_slice) {
    const DrawingContext::InUse in_use(ctx);
    const std::int16_t PLEN = pic.layout.PLEN;
    SliceTests t;
    t.counts.resize(static_cast<std::size_t>(PLEN) * static_cast<std::size_t>(PLEN));
    t.tested.resize(static_cast<std::size_t>(PLEN));
    t.iter_sum.resize(static_cast<std::size_t>(PLEN));
    return poster_loop(pic, maps, to, after_slice, [&](const SliceIn& slice_in) {
        SliceIn in = slice_in;
        in.kernel = kernel_for(ctx.kernel(), in);
        C3_ASSERT(in.kernel != nullptr, "a context's kernel runs on this processor");
        ctx.pool().run(ctx.threads(), PLEN, [&](int PY, int) {
            row_tests(in, maps.snap, static_cast<std::int16_t>(PY), t);
        });
        // The sweep asks for the counts row by row, in the order they were
        // stored; a row without tests asks for none.
        std::size_t row = 0;
        int k = 0;
        std::uint64_t asked = 0;
        SweepStats st = sweep_slice(
            in, maps.regs, maps.AHIDE, maps.snap,
            [&](std::int64_t, std::int64_t, std::int64_t, std::int64_t) {
                while (k == t.tested[row]) {
                    ++row;
                    k = 0;
                    C3_ASSERT(row < t.tested.size(), "the sweep asks for the counts stored");
                }
                ++asked;
                return t
                    .counts[row * static_cast<std::size_t>(PLEN) + static_cast<std::size_t>(k++)];
            },
            [&to](std::int16_t x, std::int16_t y, std::int16_t colour) {
                canvas_put(to, x, y, colour);
            });
        // The sweep asked for every count stored, no more: it tested the
        // samples the rows tested.
        C3_ASSERT(asked == stored(t), "the sweep asks for every count stored, in order");
        // The counts stood in for those the kernel did not hand back: the
        // sum of the escape counts is the kernel's.
        st.iterations = 0;
        for (const std::uint64_t s : t.iter_sum) {
            st.iterations += s;
        }
        return st;
    });
}
