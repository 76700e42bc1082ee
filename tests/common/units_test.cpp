// Reals, decimal texts and steps as units of a width, and the shortest
// text of a unit; the expected values worked out with exact fractions.
#include "common/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/width.h"

namespace {

constexpr std::int64_t kMin64 = INT64_MIN;
constexpr std::int64_t kMax64 = INT64_MAX;

}  // namespace

TEST(Units, OfReal) {
    struct Case {
        double r;
        int bits;
        std::optional<std::int64_t> units;
    };
    const std::vector<Case> cases = {
        // The 16-bit values of the presets, as the frame makes them.
        {1.37, 16, 5612},
        {-0.17, 16, -696},
        {0.07, 16, 287},
        {0.7, 16, 2867},
        {-1.25, 16, -5120},
        // The range: -8 fits, 8 does not; a half below 8 rounds up to 8.
        {-8.0, 16, -32768},
        {8.0, 16, std::nullopt},
        {8 - std::ldexp(1, -12), 16, 32767},
        {8 - std::ldexp(1, -13), 16, std::nullopt},
        {-8 - std::ldexp(1, -13), 16, std::nullopt},
        // Halves go away from zero.
        {std::ldexp(1, -13), 16, 1},
        {-std::ldexp(1, -13), 16, -1},
        {0.7, 32, 187904819},
        // At 64 bits a double's own value: 0.7 is 0.6999999999999999555910790149937...
        {0.7, 64, 807045053224792832},
        {-0.1806640625, 64, -208291482765885440},
        {1e-300, 64, 0},
        {-1e-300, 64, 0},
        {7.999999999999999, 64, 9223372036854774784},
        {-8.0, 64, kMin64},
        {8.0, 64, std::nullopt},
        {std::ldexp(1, -61), 64, 1},
        {3 * std::ldexp(1, -62), 64, 1},
        {std::numeric_limits<double>::quiet_NaN(), 32, std::nullopt},
        {std::numeric_limits<double>::infinity(), 64, std::nullopt},
        {-std::numeric_limits<double>::infinity(), 16, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(units_of_real(c.r, c.bits), c.units) << c.r << " at " << c.bits << " bits";
    }
}

TEST(Units, OfDecimal) {
    constexpr DecimalFault kNo = DecimalFault::NotDecimal;
    constexpr DecimalFault kOut = DecimalFault::OutOfRange;
    struct Case {
        std::string text;
        int bits;
        DecimalFault fault;
        std::int64_t units;
    };
    const std::vector<Case> cases = {
        {"0.7", 16, DecimalFault::None, 2867},
        {"0.7", 32, DecimalFault::None, 187904819},
        // The exact decimal, not the double the float 0.7 reads as.
        {"0.7", 64, DecimalFault::None, 807045053224792883},
        {"-0.1806640625000000123", 64, DecimalFault::None, -208291482765885454},
        {"-0.1806640625000000123", 32, DecimalFault::None, -48496640},
        {"+1.5", 32, DecimalFault::None, 402653184},
        {"00000.5", 16, DecimalFault::None, 2048},
        {"-0", 32, DecimalFault::None, 0},
        // Halves away from zero, however many digits it takes to see them.
        {"0.0001220703125", 16, DecimalFault::None, 1},
        {"-0.0001220703125", 16, DecimalFault::None, -1},
        {"0.00012207031249999", 16, DecimalFault::None, 0},
        {"0." + std::string(1000, '0') + "1", 16, DecimalFault::None, 0},
        {"0.5" + std::string(2000, '0'), 16, DecimalFault::None, 2048},
        // The range after rounding: -8 fits, 8 does not, a little below -8
        // fits when it rounds to -8; a half unit below 8 rounds up to it.
        {"-8", 16, DecimalFault::None, -32768},
        {"-8", 64, DecimalFault::None, kMin64},
        {"-8.0000000000000000001", 64, DecimalFault::None, kMin64},
        {"-8.0000000000000000005", 64, kOut, 0},
        {"7.999999999999999999566319131005798226397018879652023315429687", 64, DecimalFault::None,
         kMax64},
        {"7.9999999999999999995663191310057982263970188796520233154296875", 64, kOut, 0},
        {"8", 16, kOut, 0},
        {"9", 64, kOut, 0},
        {"12345678901234567890", 64, kOut, 0},
        // Nothing but sign, digits, point and digits.
        {"", 16, kNo, 0},
        {"-", 16, kNo, 0},
        {"--1", 16, kNo, 0},
        {"1.", 16, kNo, 0},
        {".5", 16, kNo, 0},
        {"1e3", 16, kNo, 0},
        {" 1", 16, kNo, 0},
        {"1 ", 16, kNo, 0},
        {"1_000", 16, kNo, 0},
        {"0x10", 16, kNo, 0},
        {"1.2.3", 16, kNo, 0},
        {"1,5", 16, kNo, 0},
    };
    for (const Case& c : cases) {
        const DecimalUnits u = units_of_decimal(c.text, c.bits);
        EXPECT_EQ(u.fault, c.fault) << c.text << " at " << c.bits << " bits";
        if (c.fault == DecimalFault::None) {
            EXPECT_EQ(u.units, c.units) << c.text << " at " << c.bits << " bits";
        }
    }
}

TEST(Units, Step) {
    struct Case {
        std::int64_t LEN;
        std::int32_t PLEN;
        int dir, bits;
        std::optional<std::int64_t> step;
    };
    const std::vector<Case> cases = {
        {10240, 256, 1, 16, 40},
        {10240, 256, -1, 16, -40},
        {287, 82, 1, 16, 4},  // 3.5: a half away from zero
        {287, 238, 1, 16, 1},
        {287, 173, 1, 16, 2},
        {6144, 238, 1, 16, 26},
        {-287, 82, 1, 16, -4},
        {-287, 82, -1, 16, 4},
        {287, 82, 0, 16, 4},  // a direction of 0 steps up
        {287, 0, 1, 16, 0},
        {32767, 1, 1, 16, 32767},
        {-32768, 1, -1, 16, std::nullopt},
        {10240 << 16, 256, -1, 32, -(40 << 16)},
        {18790482, 238, 1, 32, 78952},
        // Exact at 64 bits, where a double would not be.
        {(std::int64_t{1} << 62) + 1, 2, 1, 64, (std::int64_t{1} << 61) + 1},
        {(std::int64_t{1} << 62) + 1, 3, -1, 64, -1537228672809129302},
        {kMax64, 1, -1, 64, -kMax64},
        {kMin64, 1, 1, 64, kMin64},
        {kMin64, 1, -1, 64, std::nullopt},
        {kMin64, 2, -1, 64, std::int64_t{1} << 62},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step_units(c.LEN, c.PLEN, c.dir, c.bits), c.step)
            << c.LEN << " / " << c.PLEN << " dir " << c.dir << " at " << c.bits << " bits";
    }
}

TEST(Units, ShortestDecimal) {
    struct Case {
        std::int64_t v;
        int bits;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 16, "0"},
        {2867, 16, "0.7"},
        {-5120, 16, "-1.25"},
        {2048, 16, "0.5"},
        {5612, 16, "1.37"},
        {-696, 16, "-0.17"},
        {287, 16, "0.07"},
        {1, 16, "0.0002"},
        {-1, 16, "-0.0002"},
        {-32768, 16, "-8"},
        {32767, 16, "7.9998"},
        {187904819, 32, "0.7"},
        {2867 << 16, 32, "0.699951172"},
        {1, 32, "0.000000004"},
        {2147483647, 32, "7.999999996"},
        {-2147483648, 32, "-8"},
        {807045053224792883, 64, "0.7"},
        {std::int64_t{2867} << 48, 64, "0.699951171875"},
        {-208293022408998438, 64, "-0.180665397927526372"},
        {1, 64, "0.000000000000000001"},
        {kMin64, 64, "-8"},
        {kMax64, 64, "7.999999999999999999"},
        // Beyond the range (the far end of a cube), as if it went on.
        {-65535, 16, "-15.9998"},
        {32768, 16, "8"},
        {std::int64_t{3} << 31, 32, "24"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal_of_units(c.v, c.bits), c.text) << c.v << " at " << c.bits << " bits";
    }
}

// A unit's exact value cut to a number of decimals, rounded half away from
// zero, trailing zeros left off.
TEST(Units, DecimalToSoManyDecimals) {
    struct Case {
        std::int64_t v;
        int bits, decimals;
        const char* text;
    };
    const Case cases[] = {
        {2867, 16, 2, "0.7"},
        {2867, 16, 5, "0.69995"},
        {2867, 16, 20, "0.699951171875"},
        {2048, 16, 0, "1"},
        {-2048, 16, 0, "-1"},
        {-1, 16, 3, "0"},
        {-5120, 16, 1, "-1.3"},
        {4095, 16, 3, "1"},
        {1, 32, 9, "0.000000004"},
        {807045053224792883, 64, 18, "0.7"},
        {kMin64, 64, 4, "-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal_of_units_to(c.v, c.bits, c.decimals), c.text)
            << c.v << " at " << c.bits << " bits to " << c.decimals;
    }
}

// Every unit's text reads back to it, at every width.
TEST(Units, ShortestDecimalReadsBack) {
    std::mt19937_64 rng(33);
    for (const int bits : {16, 32, 64}) {
        for (int k = 0; k < 4000; ++k) {
            // Small values too, where most of the decimals are zeros.
            const std::uint64_t r = rng() >> (k % 3 == 0 ? rng() % 64 : 0);
            const std::int64_t v = wrap_width(r, bits);
            const DecimalUnits u = units_of_decimal(decimal_of_units(v, bits), bits);
            ASSERT_EQ(u.fault, DecimalFault::None) << v;
            ASSERT_EQ(u.units, v) << decimal_of_units(v, bits) << " at " << bits << " bits";
        }
    }
}

TEST(Units, RealAndWiderUnits) {
    // A double holds every unit of 16 and 32 bits, and of 64 bits those
    // of at most 53 significant bits.
    EXPECT_EQ(real_of_units(2867, 16), 2867.0 / 4096);
    EXPECT_EQ(real_of_units(-2147483648, 32), -8.0);
    EXPECT_EQ(real_of_units(807045053224792832, 64), 0.7);
    EXPECT_EQ(real_of_units(807045053224792883, 64), std::nullopt);
    EXPECT_EQ(real_of_units(kMax64, 64), std::nullopt);
    EXPECT_EQ(real_of_units(kMin64, 64), -8.0);
    EXPECT_EQ(units_of_real(*real_of_units(-208291482765885440, 64), 64), -208291482765885440);

    EXPECT_EQ(widen_units(2867, 16, 32), 2867 << 16);
    EXPECT_EQ(widen_units(-1, 16, 64), -(std::int64_t{1} << 48));
    EXPECT_EQ(widen_units(-2147483648, 32, 64), kMin64);
    EXPECT_EQ(widen_units(123, 32, 32), 123);
}
