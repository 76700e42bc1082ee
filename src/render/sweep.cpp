#include "render/sweep.h"

#include <cstring>
#include <vector>

#include "common/check.h"
#include "render/fast/wave_sweep.h"
#include "render/plain_slice.h"
#include "volume/hide.h"

namespace {

// Before the first slice: no coverage, and a snapshot of none.
void clear_maps(const SweepTarget& to) {
    std::memset(&to.AHIDE, 0, sizeof to.AHIDE);
    snapshot(&to.snap, to.AHIDE);
    to.regs.PLANE1 = false;
}

}  // namespace

SweepStats reference_slice(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                           const AHIDETYP& snap) {
    return plain_slice(in, to, s, AHIDE, snap);
}

SweepStats draw_picture_by(const SliceFn& slice, const Picture& pic, const SweepTarget& to,
                           const SliceCallback& after_slice) {
    const std::vector<SlicePlan> plan = slice_plan(pic);
    clear_maps(to);
    return slice_by_slice(
        plan, to.canvas, to.regs, to.AHIDE, to.snap, &to.AHIDE, after_slice,
        [&](const SliceIn& in) { return slice(in, to.canvas, to.regs, to.AHIDE, to.snap); });
}

SweepStats draw_picture(const Picture& pic, const SweepTarget& to, DrawingContext& ctx,
                        const SliceCallback& after_slice) {
    const DrawingContext::InUse in_use(ctx);
    std::vector<SlicePlan> plan = slice_plan(pic);
    for (SlicePlan& e : plan) {
        e.in.kernel = kernel_for(ctx.kernel(), e.in);
        C3_ASSERT(e.in.kernel != nullptr, "a context's kernel runs on this processor");
    }
    clear_maps(to);
    const SweepStats st = wave_sweep(ctx.wave_tools(), plan, to, after_slice);
    // The snapshot follows the map after every drawn slice, and nothing looks
    // at it while the slices are drawn: one copy at the end leaves what a
    // copy after every slice leaves.
    snapshot(&to.snap, to.AHIDE);
    return st;
}
