// The row kernels at 16, 32 and 64 bits against the portable row: every
// row of the seven pictures scaled exactly to each width, deep views far
// below the 16-bit floor, every parameter along the row with every orbit
// rule, and random rows over the whole range of every input.
#include "render/fast/row_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/orbit_rule.h"
#include "common/width.h"
#include "support/row_counts.h"
#include "support/width_cube.h"
#include "volume/orbit_at.h"
#include "volume/row_samples.h"

// Under the sanitizers and in debug builds everything runs many times
// slower: the comparisons then take every few rows.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
#define C3_ROWS_SLOW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define C3_ROWS_SLOW 1
#endif
#endif
#ifndef C3_ROWS_SLOW
#define C3_ROWS_SLOW 0
#endif

namespace {

struct Kernel {
    std::string name;
    RowKernel fn;
};

// The builds this processor runs for rows of width bits.
std::vector<Kernel> kernels(int bits) {
    std::vector<Kernel> k = {{"fastest", row_kernel(bits)}};
    if (bits == 16) {
        // Every build of the 16-bit lane kernel takes every row.
        const std::pair<const char*, OrbitKernel> builds[] = {
            {"16-bit lanes, portable", OrbitKernel::Portable},
            {"16-bit lanes, avx2", OrbitKernel::Avx2},
            {"16-bit lanes, avx2 in 16 bits", OrbitKernel::Wide},
            {"16-bit lanes of 128 bits", OrbitKernel::Pairs}};
        for (const auto& [name, build] : builds) {
            if (const RowKernel fn = row_kernel_of(16, build); fn != nullptr) {
                k.push_back({name, fn});
            }
        }
    }
    if (bits == 64) {
        k.push_back({"64-bit orbits side by side", row_counts_wide64});
    } else if (row_avx2_ok()) {
        k.push_back({"avx2", row_counts_avx2});
    }
    return k;
}

// Every kernel of the row's width against the portable row.
::testing::AssertionResult kernels_agree(const RowSamples& in) {
    RowCounts want;
    row_counts_portable(in, want);
    for (const Kernel& k : kernels(in.bits)) {
        RowCounts got;
        k.fn(in, got);
        ::testing::AssertionResult r = same_counts(in, got, want);
        if (!r) {
            return r << " [" << k.name << "]";
        }
    }
    return ::testing::AssertionSuccess();
}

// Hidden samples as the sweep leaves them: runs of them, here random.
std::vector<std::uint8_t> some_hidden(std::mt19937& rng, int n) {
    std::vector<std::uint8_t> skip(static_cast<std::size_t>(n));
    std::uint8_t h = 0;
    for (std::uint8_t& s : skip) {
        if (rng() % 8 == 0) {
            h ^= 1;
        }
        s = h;
    }
    return skip;
}

// Rows of cube c: every step-th slice and row (and the top ones).
::testing::AssertionResult cube_agrees(const WidthCube& c, int step, std::mt19937& rng) {
    for (int PZ = c.PLEN - 1; PZ >= 0; PZ -= step) {
        for (int PY = 0; PY < c.PLEN; PY += step) {
            const std::vector<std::uint8_t> skip = some_hidden(rng, c.PLEN);
            ::testing::AssertionResult r = kernels_agree(cube_row(c, PY, PZ, skip.data()));
            if (!r) {
                return r << " row " << PY << " of slice " << PZ;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// The seven pictures as they are drawn, scaled exactly to each width: every
// row of the cube at 238 samples an edge (the 640 x 480 screen). A test
// for each width and picture, so that they can run side by side.
struct PictureAtWidth {
    int bits, n;
};

class RowKernelsPicture : public ::testing::TestWithParam<PictureAtWidth> {};

TEST_P(RowKernelsPicture, EveryRowEqualsThePortableRow) {
    std::mt19937 rng(static_cast<unsigned>(GetParam().n));
    EXPECT_TRUE(cube_agrees(scaled_picture(GetParam().n, GetParam().bits, 238),
                            C3_ROWS_SLOW ? 13 : 1, rng));
}

std::vector<PictureAtWidth> pictures_at_widths() {
    std::vector<PictureAtWidth> v;
    for (const int bits : {16, 32, 64}) {
        for (int n = 1; n <= 7; ++n) {
            v.push_back({bits, n});
        }
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(SevenPictures, RowKernelsPicture,
                         ::testing::ValuesIn(pictures_at_widths()),
                         [](const ::testing::TestParamInfo<PictureAtWidth>& i) {
                             return "Picture" + std::to_string(i.param.n) + "At" +
                                    std::to_string(i.param.bits) + "Bits";
                         });

// Views far below a step of 1/4096, where orbits run long.
TEST(RowKernels, DeepViews) {
    std::mt19937 rng(40);
    for (const int bits : {32, 64}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        ASSERT_TRUE(cube_agrees(deep_view(bits, C3_ROWS_SLOW ? 16 : 40), 1, rng));
    }
}

// Any of the four parameters along the row, the others on y and z or
// fixed, with each orbit rule: pictures 1, 4 and 5 and the deep views.
TEST(RowKernels, AnyParameterAlongTheRowAndEveryRule) {
    std::mt19937 rng(34);
    for (const int bits : {16, 32, 64}) {
        std::vector<WidthCube> cubes = {scaled_picture(1, bits, 64), scaled_picture(4, bits, 64),
                                        scaled_picture(5, bits, 64)};
        if (bits > 16) {
            cubes.push_back(deep_view(bits, 16));
        }
        for (WidthCube c : cubes) {
            // Im b steps like the others when it is on an axis.
            c.step[3] = c.step[2];
            c.twice = false;
            for (int along = 0; along < 4; ++along) {
                for (const OrbitRule rule :
                     {OrbitRule::MinusA, OrbitRule::FromB, OrbitRule::PlusA, OrbitRule::Both}) {
                    c.axis = {along, (along + 1) % 4, (along + 2) % 4};
                    c.rule = rule;
                    SCOPED_TRACE(std::to_string(bits) + " bits, parameter " +
                                 std::to_string(along) + " along the row, rule " +
                                 std::to_string(static_cast<int>(rule)));
                    ASSERT_TRUE(cube_agrees(c, C3_ROWS_SLOW ? 21 : 5, rng));
                }
            }
        }
    }
}

// Both critical orbits over every sample of pictures 1 and 5 at each width:
// the fastest kernel's count under "both" is the smaller of the portable
// counts from -a and from +a, so a sample that never escapes under "both"
// never escapes under either of the others. Both pictures hold samples
// whose orbit from +a escapes sooner than the one from -a, and samples
// that never escape at all.
TEST(RowKernels, BothIsTheSmallerOfTheTwoCriticalOrbitsAtEverySample) {
    const std::vector<std::uint8_t> none(kRowSamplesMax, 0);
    for (const int bits : {16, 32, 64}) {
        for (const int n : {1, 5}) {
            SCOPED_TRACE("picture " + std::to_string(n) + " at " + std::to_string(bits) + " bits");
            WidthCube c = scaled_picture(n, bits, C3_ROWS_SLOW ? 24 : 48);
            c.rule = OrbitRule::Both;
            int sooner = 0, bounded = 0;
            for (int PZ = 0; PZ < c.PLEN; ++PZ) {
                for (int PY = 0; PY < c.PLEN; ++PY) {
                    RowSamples in = cube_row(c, PY, PZ, none.data());
                    in.keep_min = INT32_MIN;  // every count handed back
                    in.keep_max = INT32_MAX;
                    RowCounts both;
                    row_kernel(bits)(in, both);
                    for (int k = 0; k < in.n; ++k) {
                        const auto count = [&](OrbitRule rule) {
                            return orbit_at_width(bits, row_value(in, in.AR, k),
                                                  row_value(in, in.AI, k), row_value(in, in.BR, k),
                                                  row_value(in, in.BI, k), rule, in.ITERMAX);
                        };
                        const std::int32_t minus = count(OrbitRule::MinusA);
                        const std::int32_t plus = count(OrbitRule::PlusA);
                        ASSERT_EQ(both.it[k], std::min(minus, plus))
                            << "sample " << k << " of row " << PY << " of slice " << PZ;
                        if (both.it[k] >= in.ITERMAX) {
                            ASSERT_GE(minus, in.ITERMAX);
                            ASSERT_GE(plus, in.ITERMAX);
                            ++bounded;
                        }
                        sooner += plus < minus ? 1 : 0;
                    }
                }
            }
            EXPECT_GT(sooner, 0);
            EXPECT_GT(bounded, 0);
        }
    }
}

// Random rows over the whole range of every input and every step, also
// wrapping ones, with random hidden samples, limits and bands: the set-up
// failing, each value that does not fit, escapes of the start point.
TEST(RowKernels, RandomRows) {
    std::mt19937_64 rng(3364);
    const int rows = C3_ROWS_SLOW ? 1500 : 15000;
    for (const int bits : {16, 32, 64}) {
        for (int r = 0; r < rows; ++r) {
            // Values near 0 (a shift of up to bits - 2), where orbits run
            // long, as well as over the whole range.
            const auto any = [&](int shrink) {
                return wrap_width(rng(), bits) >> (shrink % (bits - 2));
            };
            const int shrink = r % 4 == 0 ? 3 : 0;
            RowSamples in;
            in.bits = bits;
            in.n = static_cast<int>(rng() % (kRowSamplesMax + 1));
            RowParam* p[4] = {&in.AR, &in.AI, &in.BR, &in.BI};
            for (RowParam* q : p) {
                *q = {any(shrink), 0};
            }
            // One or two parameters step, by small or large steps.
            p[r % 4]->step = any(static_cast<int>(rng() % static_cast<unsigned>(bits)));
            if (r % 5 == 0) {
                p[(r + 1) % 4]->step = any(static_cast<int>(rng() % static_cast<unsigned>(bits)));
            }
            in.rule = static_cast<OrbitRule>(r % 4);
            in.ITERMAX = r % 7 == 0 ? static_cast<std::int32_t>(rng() % 64) - 2
                                    : static_cast<std::int32_t>(11 + r % 40);
            std::vector<std::uint8_t> skip(static_cast<std::size_t>(in.n));
            for (std::uint8_t& s : skip) {
                s = rng() % 4 == 0 ? 1 : 0;
            }
            in.skip = skip.data();
            in.keep_min = r % 3 == 0 ? INT32_MIN : static_cast<std::int32_t>(rng() % 8);
            in.keep_max = r % 3 == 0 ? INT32_MAX : in.ITERMAX - static_cast<std::int32_t>(r % 2);
            ASSERT_TRUE(kernels_agree(in));
        }
    }
}

// Rows with nothing or everything to test, the smallest limits, and the
// largest: a = b = 0 stays at 0 up to the limit of 1 000 000.
TEST(RowKernels, EdgeRows) {
    for (const int bits : {16, 32, 64}) {
        std::vector<std::uint8_t> skip(kRowSamplesMax, 0);
        WidthCube c = scaled_picture(1, bits, 256);
        for (const int n : {0, 1, 3, 4, 5, 255, 256}) {
            for (const std::int32_t limit : {-1, 0, 1, 2, 11}) {
                c.ITERMAX = limit;
                RowSamples in = cube_row(c, 128, 128, skip.data());
                in.n = n;
                ASSERT_TRUE(kernels_agree(in)) << n << " samples, limit " << limit;
                std::vector<std::uint8_t> all(kRowSamplesMax, 1);
                in.skip = all.data();
                ASSERT_TRUE(kernels_agree(in));
            }
        }
        RowSamples zero;
        zero.bits = bits;
        zero.n = C3_ROWS_SLOW ? 13 : kRowSamplesMax;
        zero.ITERMAX = width_iter_max(bits);
        zero.skip = skip.data();
        zero.keep_min = 0;
        zero.keep_max = zero.ITERMAX;
        for (const Kernel& k : kernels(bits)) {
            RowCounts got;
            k.fn(zero, got);
            EXPECT_EQ(got.tested, zero.n) << k.name;
            EXPECT_EQ(got.iter_sum,
                      static_cast<std::uint64_t>(zero.n) * static_cast<std::uint64_t>(zero.ITERMAX))
                << k.name;
            EXPECT_EQ(got.it[zero.n - 1], zero.ITERMAX) << k.name;
        }
    }
}
