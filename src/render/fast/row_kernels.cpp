// The row kernels around their lanes: the set-up of every tested sample
// and its start point, the orbit rule "both" as two rows, the counts into
// the row's band and sums, and the choice of a kernel for a width.
#include "render/fast/row_kernels.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>

#include "common/fixed.h"
#include "common/orbit_rule.h"
#include "common/width.h"
#include "render/fast/orbit.h"
#include "render/fast/row_prep.h"
#include "volume/orbit_at.h"
#include "volume/row_samples.h"

namespace {

// The count of every tested sample of in, in count[k], the orbit starting
// as rule says (not Both).
using LanesFn = void (*)(const RowPrep&, int bits, std::int32_t ITERMAX, std::int32_t* count);

// The set-up of the tested samples of in at width B: those that fail it
// get 0, the others go to prep with their start points.
template <int B>
void row_prepare(const RowSamples& in, OrbitRule rule, RowPrep& prep, std::int32_t* count) {
    using W = Width<B>;
    // The four parameters stepped sample by sample in unsigned arithmetic
    // (as row_value forms them).
    std::uint64_t v[4] = {
        static_cast<std::uint64_t>(in.AR.start), static_cast<std::uint64_t>(in.AI.start),
        static_cast<std::uint64_t>(in.BR.start), static_cast<std::uint64_t>(in.BI.start)};
    const std::uint64_t d[4] = {
        static_cast<std::uint64_t>(in.AR.step), static_cast<std::uint64_t>(in.AI.step),
        static_cast<std::uint64_t>(in.BR.step), static_cast<std::uint64_t>(in.BI.step)};
    int n = 0;
    for (int k = 0; k < in.n; ++k) {
        if (in.skip[k] == 0) {
            const std::int64_t AR = W::wrap(v[0]), AI = W::wrap(v[1]);
            const OrbitSetup s = orbit_setup_at<B>(AR, AI);
            if (s.ok) {
                const std::int64_t BR = W::wrap(v[2]), BI = W::wrap(v[3]);
                // -AR fits: an AR of -2^(B - 1) never passes the set-up.
                prep.UR[n] = rule == OrbitRule::FromB ? BR : rule == OrbitRule::PlusA ? AR : -AR;
                prep.UI[n] = rule == OrbitRule::FromB ? BI : rule == OrbitRule::PlusA ? AI : -AI;
                prep.ARAI6[n] = s.ARAI6;
                prep.AR2_AI2[n] = s.AR2_AI2;
                prep.BR[n] = BR;
                prep.BI[n] = BI;
                prep.idx[n] = k;
                ++n;
            } else {
                count[k] = 0;
            }
        }
        for (int p = 0; p < 4; ++p) {
            v[p] += d[p];
        }
    }
    prep.n = n;
}

void row_counts_of(const RowSamples& in, OrbitRule rule, LanesFn lanes, std::int32_t* count) {
    RowPrep prep;
    switch (in.bits) {
        case 16:
            row_prepare<16>(in, rule, prep, count);
            break;
        case 32:
            row_prepare<32>(in, rule, prep, count);
            break;
        default:
            row_prepare<64>(in, rule, prep, count);
            break;
    }
    // The limit test follows each iteration, so at least one is run.
    lanes(prep, in.bits, std::max<std::int32_t>(in.ITERMAX, 1), count);
}

// The row's counts by lanes, both critical orbits for Both, handed back
// as out.
void row_counts_by(const RowSamples& in, RowCounts& out, LanesFn lanes) {
    assert(row_samples_ok(in));
    std::int32_t count[kRowSamplesMax];
    if (in.rule == OrbitRule::Both) {
        std::int32_t other[kRowSamplesMax];
        row_counts_of(in, OrbitRule::MinusA, lanes, count);
        row_counts_of(in, OrbitRule::PlusA, lanes, other);
        for (int k = 0; k < in.n; ++k) {
            count[k] = std::min(count[k], other[k]);
        }
    } else {
        row_counts_of(in, in.rule, lanes, count);
    }
    out.clear();
    for (int k = 0; k < in.n; ++k) {
        if (in.skip[k] == 0) {
            out.add(k, count[k], in.keep_min, in.keep_max);
        }
    }
}

void lanes_avx2(const RowPrep& prep, int bits, std::int32_t ITERMAX, std::int32_t* count) {
    row_lanes_avx2(prep, bits, ITERMAX, count);
}

void lanes_wide64(const RowPrep& prep, int, std::int32_t ITERMAX, std::int32_t* count) {
    row_lanes_wide64(prep, ITERMAX, count);
}

// v in 16-bit arithmetic.
std::int16_t value16(std::int64_t v) {
    return narrow16(static_cast<std::int32_t>(wrap_width(static_cast<std::uint64_t>(v), 16)));
}

// The kept counts of o into out.
void kept_into(const OrbitRowOut& o, RowCounts& out) {
    for (int w = 0; w < kRowSamplesMax / 64; ++w) {
        out.kept[w] = o.kept[w];
        for (std::uint64_t bits = o.kept[w]; bits != 0; bits &= bits - 1) {
            const int k = 64 * w + std::countr_zero(bits);
            out.it[k] = o.it[k];
        }
    }
}

// Both critical orbits of row t through lanes16, the count of each sample
// the smaller of its two, into out with the band of in. Each pass hands
// back every count; a sample with 0 from -a (its set-up failed, or |a| >=
// 2) has 0 whatever +a gives, and is left out of the second pass.
void row_counts16_both(const RowSamples& in, OrbitRowIn& t, RowCounts& out, OrbitRowFn lanes16) {
    t.keep_min = 0;
    t.keep_max = narrow16(kFixMax);
    t.start = OrbitStart::MinusA;
    OrbitRowOut minus;
    lanes16(t, minus);
    std::uint8_t skip[kRowSamplesMax];
    for (int k = 0; k < in.n; ++k) {
        skip[k] = in.skip[k] != 0 || minus.it[k] == 0 ? 1 : 0;
    }
    t.skip = skip;
    t.start = OrbitStart::PlusA;
    OrbitRowOut plus;
    lanes16(t, plus);
    out.clear();
    for (int k = 0; k < in.n; ++k) {
        if (in.skip[k] == 0) {
            out.add(k, skip[k] != 0 ? 0 : std::min(minus.it[k], plus.it[k]), in.keep_min,
                    in.keep_max);
        }
    }
}

// A 16-bit row through the 16-bit lane kernel lanes16: any parameters
// along it, any rule.
void row_counts16(const RowSamples& in, RowCounts& out, OrbitRowFn lanes16) {
    assert(row_samples_ok(in) && in.bits == 16);
    OrbitRowIn t;
    t.n = in.n;
    t.XBEG = value16(in.AR.start);
    t.XSTEP = value16(in.AR.step);
    t.AI = value16(in.AI.start);
    t.ai_step = value16(in.AI.step);
    t.BR = value16(in.BR.start);
    t.br_step = value16(in.BR.step);
    t.BI = value16(in.BI.start);
    t.bi_step = value16(in.BI.step);
    t.ITERMAX = narrow16(in.ITERMAX);
    t.skip = in.skip;
    if (in.rule == OrbitRule::Both) {
        row_counts16_both(in, t, out, lanes16);
        return;
    }
    t.start = in.rule == OrbitRule::FromB   ? OrbitStart::FromB
              : in.rule == OrbitRule::PlusA ? OrbitStart::PlusA
                                            : OrbitStart::MinusA;
    // Every count of a 16-bit row lies within 0 ... 32767: the band cut to
    // that, an empty one as 1 ... 0.
    const std::int32_t lo = std::max<std::int32_t>(in.keep_min, 0);
    const std::int32_t hi = std::min<std::int32_t>(in.keep_max, kFixMax);
    t.keep_min = lo <= hi ? narrow16(lo) : std::int16_t{1};
    t.keep_max = lo <= hi ? narrow16(hi) : std::int16_t{0};
    OrbitRowOut o;
    lanes16(t, o);
    out.tested = o.tested;
    out.iter_sum = o.iter_sum;
    kept_into(o, out);
}

// A 16-bit row through build K of the 16-bit lane kernel. Only for a build
// this processor runs.
template <OrbitKernel K>
void row16_through(const RowSamples& in, RowCounts& out) {
    row_counts16(in, out, orbit_kernel(K));
}

}  // namespace

bool row_avx2_ok() {
#if defined(__x86_64__) || defined(__i386__)
    return kRowAvx2Built && __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

void row_counts_avx2(const RowSamples& in, RowCounts& out) {
    assert(in.bits == 16 || in.bits == 32);
    row_counts_by(in, out, lanes_avx2);
}

void row_counts_wide64(const RowSamples& in, RowCounts& out) {
    assert(in.bits == 64);
    row_counts_by(in, out, lanes_wide64);
}

RowKernel row_kernel(int bits) {
    return row_kernel_of(bits, OrbitKernel::Fastest);
}

RowKernel row_kernel_of(int bits, OrbitKernel build) {
    const bool portable = build == OrbitKernel::Portable;
    switch (bits) {
        case 16:
            if (orbit_kernel(build) == nullptr) {
                return nullptr;
            }
            switch (build) {
                case OrbitKernel::Fastest:
                    return row16_through<OrbitKernel::Fastest>;
                case OrbitKernel::Portable:
                    return row16_through<OrbitKernel::Portable>;
                case OrbitKernel::Avx2:
                    return row16_through<OrbitKernel::Avx2>;
                case OrbitKernel::Wide:
                    return row16_through<OrbitKernel::Wide>;
                case OrbitKernel::Pairs:
                    return row16_through<OrbitKernel::Pairs>;
            }
            return nullptr;
        case 32:
            if (portable) {
                return row_counts_portable;
            }
            // The processor is asked once, here, not for every row.
            if (build == OrbitKernel::Fastest || build == OrbitKernel::Pairs) {
                return row_avx2_ok() ? row_counts_avx2 : row_counts_portable;
            }
            return row_avx2_ok() ? row_counts_avx2 : nullptr;
        default:
            assert(bits == 64);
            return portable ? row_counts_portable : row_counts_wide64;
    }
}

void row_counts(const RowSamples& in, RowCounts& out) {
    row_kernel(in.bits)(in, out);
}
