// Where the orbit of a sample starts.
//
// f(u) = u^3 - 3a^2 u + b has the two critical points +a and -a. Pictures
// follow one of them, or start at b, or take both: the count of a sample is
// then the smaller of its counts from -a and from +a, so that a sample
// never escapes exactly when both critical orbits stay bounded.
#pragma once

#include <cstdint>

enum class OrbitRule : std::uint8_t {
    MinusA,  // u = -a: UR := -AR, UI := -AI
    FromB,   // u = b: UR := BR, UI := BI
    PlusA,   // u = +a: UR := AR, UI := AI
    Both,    // the smaller of the counts from -a and from +a
};
