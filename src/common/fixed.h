// Fixed-point arithmetic of the whole program, in one place.
//
// A fixed-point value is a 16-bit signed integer with LDNORM = 12 fraction
// bits: NORM = 4096 stands for 1.0, so values run from -8.0 to just under 8.0.
// Every product is formed exactly in 32 bits and brought back by an arithmetic
// shift right by 12 bits, which rounds toward minus infinity (-1 sar 12 = -1).
// All 16-bit arithmetic is done in int32_t and narrowed on purpose with
// narrow16 after the range has been checked (or is known to fit).
#pragma once

#include <cstdint>

using Fix = std::int16_t;

constexpr int LDNORM = 12;
constexpr std::int32_t NORM = 1 << LDNORM;  // 4096, the value 1.0
constexpr std::int32_t MSKNORM = 15;  // the four bits by which a rescaled product exceeds 16 bits

constexpr std::int32_t kFixMin = -32768;
constexpr std::int32_t kFixMax = 32767;

// v sar n: arithmetic shift right, floor(v / 2^n). Well defined for negative
// values since C++20.
constexpr std::int32_t sar(std::int32_t v, int n) {
    return v >> n;
}

// Does v fit back into 16 signed bits?
constexpr bool fits16(std::int32_t v) {
    return v >= kFixMin && v <= kFixMax;
}

// Narrow a value that is known to fit (or whose wrap is intended) to 16 bits.
constexpr std::int16_t narrow16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

// 16-bit signed addition and subtraction with the wrap of the 16-bit machine
// word, for the incremental sample parameters that are known to stay in range.
constexpr std::int16_t add16(std::int32_t a, std::int32_t b) {
    return narrow16(a + b);
}
constexpr std::int16_t sub16(std::int32_t a, std::int32_t b) {
    return narrow16(a - b);
}
