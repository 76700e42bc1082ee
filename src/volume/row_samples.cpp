#include "volume/row_samples.h"

#include <cstdint>

#include "common/width.h"
#include "volume/orbit_at.h"

std::int64_t row_value(const RowSamples& in, const RowParam& p, int k) {
    // Unsigned, so that the wrap of the width is defined.
    return wrap_width(static_cast<std::uint64_t>(p.start) +
                          static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(p.step),
                      in.bits);
}

bool row_samples_ok(const RowSamples& in) {
    return width_ok(in.bits) && in.n >= 0 && in.n <= kRowSamplesMax &&
           in.ITERMAX <= width_iter_max(in.bits) && (in.n == 0 || in.skip != nullptr);
}

void row_counts_portable(const RowSamples& in, RowCounts& out) {
    out.clear();
    for (int k = 0; k < in.n; ++k) {
        if (in.skip[k] != 0) {
            continue;
        }
        const std::int32_t it =
            orbit_at_width(in.bits, row_value(in, in.AR, k), row_value(in, in.AI, k),
                           row_value(in, in.BR, k), row_value(in, in.BI, k), in.rule, in.ITERMAX);
        out.add(k, it, in.keep_min, in.keep_max);
    }
}
