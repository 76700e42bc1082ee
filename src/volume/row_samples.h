// The orbit tests of one row of samples at a width of 16, 32 or 64 bits,
// whichever parameters step along it: the input of the row kernels
// (render/fast/row_kernels.h) and their portable definition.
//
// Each of the four parameters Re a, Im a, Re b and Im b of sample k is
// start + k step, in the B-bit arithmetic of the width (wrapping, as the
// sweep steps its values). A sweep steps the parameter on its x axis along
// a row and holds the others (step 0); with Im b = 2 Re b, Im b steps by
// twice the step of Re b. The counts come back as the lane kernel of the
// 16-bit sweep hands them (render/fast/orbit.h), but in 32 bits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "common/orbit_rule.h"
#include "common/width.h"

constexpr int kRowSamplesMax = 256;  // samples of one row at most (PMAX)

// One parameter along a row: sample k has start + k step (modulo 2^B).
struct RowParam {
    std::int64_t start = 0, step = 0;

    bool operator==(const RowParam&) const = default;
};

struct RowSamples {
    int bits = 16;  // the width: 16, 32 or 64
    int n = 0;      // samples, 0 ... kRowSamplesMax
    RowParam AR, AI, BR, BI;
    OrbitRule rule = OrbitRule::MinusA;
    std::int32_t ITERMAX = 0;  // 32767 at most at 16 bits, 1 000 000 at 32 and 64
    // n entries, 0 or 1: sample k is tested when skip[k] == 0.
    const std::uint8_t* skip = nullptr;
    // Which counts are handed back one by one; the others only add to the sums.
    std::int32_t keep_min = 0, keep_max = 0;
};

struct RowCounts {
    int tested = 0;                                // samples tested
    std::uint64_t iter_sum = 0;                    // the sum of their counts
    std::uint64_t kept[kRowSamplesMax / 64] = {};  // bit k % 64 of word k / 64: sample k is kept,
                                                   // tested with a count in keep_min ... keep_max
    std::int32_t it[kRowSamplesMax];  // the count of every kept sample (others undefined)

    // Nothing tested yet.
    void clear() {
        tested = 0;
        iter_sum = 0;
        std::fill(std::begin(kept), std::end(kept), std::uint64_t{0});
    }
    // Sample k tested with count c, kept where c lies in keep_min ... keep_max.
    void add(int k, std::int32_t c, std::int32_t keep_min, std::int32_t keep_max) {
        ++tested;
        iter_sum += static_cast<std::uint64_t>(c);
        if (c >= keep_min && c <= keep_max) {
            kept[k / 64] |= std::uint64_t{1} << (k % 64);
            it[k] = c;
        }
    }
};

// A build of the row's tests: every one hands back exactly what
// row_counts_portable does.
using RowKernel = void (*)(const RowSamples&, RowCounts&);

// Parameter p of sample k of a row at its width.
std::int64_t row_value(const RowSamples& in, const RowParam& p, int k);

// Samples x0 ... x0 + n - 1 of row: each parameter starts x0 steps on, in
// the same wrapping arithmetic as along the row.
inline RowSamples row_piece(const RowSamples& row, int x0, int n) {
    RowSamples r = row;
    r.n = n;
    for (RowParam* p : {&r.AR, &r.AI, &r.BR, &r.BI}) {
        p->start = static_cast<std::int64_t>(static_cast<std::uint64_t>(p->start) +
                                             static_cast<std::uint64_t>(x0) *
                                                 static_cast<std::uint64_t>(p->step));
    }
    return r;
}

// The row's tests, sample by sample with orbit_at (volume/orbit_at.h): the
// definition that the fast kernels are held to.
void row_counts_portable(const RowSamples& in, RowCounts& out);

// Whether in is a row the kernels take: a width, 0 ... kRowSamplesMax
// samples, a limit within the width's range, skip set when n > 0.
bool row_samples_ok(const RowSamples& in);
