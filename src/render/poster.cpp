#include "render/poster.h"

#include <algorithm>
#include <vector>

#include "common/check.h"
#include "render/fast/row.h"
#include "render/fast/wave_sweep.h"
#include "render/plain_slice.h"

namespace {

void clear_maps(PosterBuffers& maps) {
    std::fill(maps.AHIDE.b.begin(), maps.AHIDE.b.end(), std::uint8_t{0});
    snapshot(&maps.snap, maps.AHIDE);
    maps.regs.PLANE1 = false;
}

static_assert(kPosterMax <= fast::kRowMax, "the wave sweep takes a poster's cube");

}  // namespace

SweepStats poster_reference_slice(const SliceIn& in, const Canvas& to, SweepState& s,
                                  CoverMap& AHIDE, const CoverMap& snap) {
    return plain_slice(in, to, s, AHIDE, snap);
}

SweepStats draw_poster_by(PosterSliceFn slice, const Picture& pic, PosterBuffers& maps,
                          const Canvas& to, const SliceCallback& after_slice) {
    const std::vector<SlicePlan> plan = slice_plan(pic);
    clear_maps(maps);
    return slice_by_slice(
        plan, to, maps.regs, maps.AHIDE, maps.snap, nullptr, after_slice,
        [&](const SliceIn& in) { return slice(in, to, maps.regs, maps.AHIDE, maps.snap); });
}

SweepStats draw_poster(const Picture& pic, PosterBuffers& maps, const Canvas& to,
                       DrawingContext& ctx, const SliceCallback& after_slice) {
    const DrawingContext::InUse in_use(ctx);
    std::vector<SlicePlan> plan = slice_plan(pic);
    for (SlicePlan& e : plan) {
        e.in.kernel = kernel_for(ctx.kernel(), e.in);
        C3_ASSERT(e.in.kernel != nullptr, "a context's kernel runs on this processor");
    }
    clear_maps(maps);
    const SweepStats st =
        wave_sweep(ctx.wave_tools(), plan, to, maps.AHIDE, maps.regs, after_slice);
    // As after every drawn slice of the reference: the snapshot is the map.
    snapshot(&maps.snap, maps.AHIDE);
    return st;
}
