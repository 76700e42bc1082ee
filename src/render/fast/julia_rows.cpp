#include "render/fast/julia_rows.h"

#include <algorithm>

#include "render/fast/row_kernels.h"
#include "render/fast/row_prep.h"
#include "volume/orbit_at.h"

namespace {

// The set-up of the sample at width B: the same for every point.
OrbitSetup setup_of(const JuliaRule& rule, const JuliaSample& s) {
    switch (rule.bits) {
        case 16:
            return orbit_setup_at<16>(s.AR, s.AI);
        case 32:
            return orbit_setup_at<32>(s.AR, s.AI);
        default:
            return orbit_setup_at<64>(s.AR, s.AI);
    }
}

}  // namespace

void julia_row_counts(const JuliaRule& rule, const JuliaSample& s, const std::int64_t* UR, int n,
                      std::int64_t UI, std::int32_t* count, JuliaKernel kernel) {
    const bool wide = rule.bits == 64;
    if (kernel == JuliaKernel::Portable || (!wide && !row_avx2_ok())) {
        for (int x = 0; x < n; ++x) {
            count[x] = julia_count(rule, s, UR[x], UI);
        }
        return;
    }
    const OrbitSetup set = setup_of(rule, s);
    if (!set.ok) {
        std::fill(count, count + n, 0);
        return;
    }
    // The limit test follows each iteration, so at least one is run.
    const std::int32_t ITERMAX = std::max<std::int32_t>(rule.ITERMAX, 1);
    RowPrep prep;
    for (int x0 = 0; x0 < n; x0 += kRowPrepMax) {
        const int m = std::min(kRowPrepMax, n - x0);
        for (int k = 0; k < m; ++k) {
            prep.UR[k] = UR[x0 + k];
            prep.UI[k] = UI;
            prep.ARAI6[k] = set.ARAI6;
            prep.AR2_AI2[k] = set.AR2_AI2;
            prep.BR[k] = s.BR;
            prep.BI[k] = s.BI;
            prep.idx[k] = k;
        }
        prep.n = m;
        if (wide) {
            row_lanes_wide64(prep, ITERMAX, count + x0);
        } else {
            row_lanes_avx2(prep, rule.bits, ITERMAX, count + x0);
        }
    }
}
