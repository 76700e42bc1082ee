// Sixteen 16-bit lanes as two vectors of eight (or sixteen 32-bit lanes
// as four of four), the vectors every x86-64 (and the page's WebAssembly
// SIMD) has, in the compiler's own vector code: the rows of the count
// table and of the first hits are looked at sixteen samples at a time with
// them.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace vec16 {

using Vec8 = std::int16_t __attribute__((vector_size(16)));

inline Vec8 load(const std::int16_t* p) {
    Vec8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

using Bytes = char __attribute__((vector_size(16)));

// The sixteen lanes of lo and hi, each -1 or 0, as sixteen bytes.
inline Bytes pack(Vec8 lo, Vec8 hi) {
#if defined(__SSE2__)
    return __builtin_ia32_packsswb128(lo, hi);
#elif defined(__wasm_simd128__)
    return reinterpret_cast<Bytes>(
        wasm_i8x16_narrow_i16x8(reinterpret_cast<v128_t>(lo), reinterpret_cast<v128_t>(hi)));
#else
    Bytes b;
    for (int l = 0; l < 8; ++l) {
        b[l] = static_cast<char>(lo[l]);
        b[8 + l] = static_cast<char>(hi[l]);
    }
    return b;
#endif
}

// Bit l set for every byte l of b that is -1 (the others are 0).
inline unsigned bits(Bytes b) {
#if defined(__SSE2__)
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(b));
#elif defined(__wasm_simd128__)
    return static_cast<unsigned>(wasm_i8x16_bitmask(reinterpret_cast<v128_t>(b)));
#else
    unsigned m = 0;
    for (int l = 0; l < 16; ++l) {
        m |= static_cast<unsigned>(b[l] & 1) << l;
    }
    return m;
#endif
}

// Bit l set for every lane l of lo and 8 + l of hi that is -1 (the others
// are 0).
inline unsigned bits(Vec8 lo, Vec8 hi) {
    return bits(pack(lo, hi));
}

// Four 32-bit lanes, for counts of 32 bits.
using Vec4 = std::int32_t __attribute__((vector_size(16)));

inline Vec4 load(const std::int32_t* p) {
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The eight lanes of lo and hi, each -1 or 0, as eight 16-bit lanes.
inline Vec8 pack(Vec4 lo, Vec4 hi) {
#if defined(__SSE2__)
    return __builtin_ia32_packssdw128(lo, hi);
#elif defined(__wasm_simd128__)
    return reinterpret_cast<Vec8>(
        wasm_i16x8_narrow_i32x4(reinterpret_cast<v128_t>(lo), reinterpret_cast<v128_t>(hi)));
#else
    Vec8 v;
    for (int l = 0; l < 4; ++l) {
        v[l] = static_cast<std::int16_t>(lo[l]);
        v[4 + l] = static_cast<std::int16_t>(hi[l]);
    }
    return v;
#endif
}

// Bit l set for every lane l of the sixteen of v[0] ... v[3] that is -1
// (the others are 0).
inline unsigned bits(const Vec4* v) {
    return bits(pack(v[0], v[1]), pack(v[2], v[3]));
}

// The bits set in w, without the processor's own instruction, which the
// portable build may not use (std::popcount calls a library function there).
inline int bit_count(std::uint64_t w) {
    w -= w >> 1 & 0x5555555555555555u;
    w = (w & 0x3333333333333333u) + (w >> 2 & 0x3333333333333333u);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>(w * 0x0101010101010101u >> 56);
}

}  // namespace vec16
