// Values of a picture as units of a width (common/width.h): a unit is
// 2^-F, F = 12, 28 or 60 fraction bits at 16, 32 and 64 bits.
//
// Reals and decimal texts become units rounded to the nearest unit, an
// exact half away from zero, and are then checked for the width's range
// (-8 ... 8 less one unit). A step is DIR x [LEN / PLEN], the quotient
// taken as a real, exactly. The way back is the shortest decimal text that
// reads back to the same unit. No step below goes through a double but
// the conversion of a double itself, which is exact too: r x 2^F only
// moves r's exponent.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A real value of a picture, exactly: a whole number of units of the
// picture's width (PictureParams::precision, common/state.h).
struct Units {
    std::int64_t units = 0;

    auto operator<=>(const Units&) const = default;
};

// [r x 2^F]: the units of the real r at width bits (its own double value,
// exactly); none when r is not finite or the result does not fit.
std::optional<std::int64_t> units_of_real(double r, int bits);

// Why a decimal text gives no units.
enum class DecimalFault : std::uint8_t {
    None,
    NotDecimal,  // not an optional sign, digits, and optionally a point and digits
    OutOfRange,  // the rounded value does not fit the width
};

struct DecimalUnits {
    DecimalFault fault = DecimalFault::None;
    std::int64_t units = 0;  // when fault is None
};

// The units of a decimal text at width bits: an optional sign ("-" or
// "+"), one or more digits, and optionally a point followed by one or more
// digits; nothing else (no exponent, blanks or underscores). Its exact
// value is rounded to the nearest unit, an exact half away from zero, and
// then checked for range ("-8" fits, "8" does not).
DecimalUnits units_of_decimal(std::string_view text, int bits);

// DIR x [LEN / PLEN]: the step of an axis of direction dir (below 0: -1,
// else +1) for an edge of LEN units and PLEN samples, the quotient of the
// two integers rounded as a real, an exact half away from zero (287 / 82
// = 3.5 gives 4). None when it does not fit the width; 0 when PLEN < 1,
// where there are no samples to step between.
std::optional<std::int64_t> step_units(std::int64_t LEN, std::int32_t PLEN, int dir, int bits);

// The shortest decimal text that units_of_decimal reads back to v at width
// bits: the fewest decimals, and of two with as few the nearer to v's
// exact value. "0.7" for 2867 at 16 bits, "-1.25" for -5120. A v beyond
// the width's range (the far end of a cube, say) gets the text that would
// read back to it if the range went on.
std::string decimal_of_units(std::int64_t v, int bits);

// v's exact value at width bits rounded to at most decimals decimals, an
// exact half away from zero (trailing zeros left off): 2867 at 16 bits to
// 2 decimals is "0.7", to 5 "0.69995".
std::string decimal_of_units_to(std::int64_t v, int bits, int decimals);

// v's exact value as a double, when a double holds it (units_of_real then
// gives v back); none when it needs more than a double's 53 bits.
std::optional<double> real_of_units(std::int64_t v, int bits);

// v of width from as units of the wider (or same) width to: the same value,
// exactly (v x 2^(to - from)).
std::int64_t widen_units(std::int64_t v, int from, int to);
