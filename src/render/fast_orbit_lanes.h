// The orbit test in SIMD lanes: the kernel behind ORBITROW (fast_orbit.h).
//
// Every tested sample of the row gets a lane, and all lanes take one
// iteration of ORBIT's recipe (orbit.h) per pass, vector by vector. After
// each iteration the lanes still going are moved together to the front of
// the buffer, so the next pass runs only over them. That suits the
// pictures: most orbits end after one or two iterations. The lanes move in
// place: those of a vector go to where the lanes going on so far end, never
// past the vector itself, and a vector whose lanes all go on and have not
// moved keeps its fixed values where they are.
//
// It also gives every lane of a pass the same count. A lane still going
// after pass P has completed P iterations; one whose values do not all fit
// in pass P has completed P - 1 (0 when its set-up fails or its start point
// escapes, in the first pass). A pass also looks at the escape test that the
// next iteration begins with: a lane whose new point fails it ends right
// there, with P. So no count is kept per lane: the sum of the counts grows
// by the lanes that complete each pass, and a lane that ends goes to the
// list of ended samples with the count of its pass, but only in passes whose
// counts can be kept (the plotted ones, for the renderer: most samples end
// long before that).
//
// All lanes of a vector compute every step, also padding lanes and lanes
// whose values no longer fit: their products may wrap, so the arithmetic is
// done on unsigned lanes (defined wrap) and only the shifts and comparisons
// see the lanes as signed. For a lane that is going on every value is exact,
// as in ORBIT: the squares are at most 2^30, and once the escape test has
// passed each product is below 2^28.
//
// This header is compiled into two translation units, one of them for AVX2.
// So that no code built for AVX2 can end up shared with the portable one, it
// includes nothing but <cstdint>, <cstring> and the plain types of
// fast_orbit.h, constructs none of them, and keeps everything in an unnamed
// namespace: each unit gets its own copy.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/fast_orbit.h"

namespace {

// int32 lanes per vector: 256 bits where AVX2 is there, else the 128 bits
// that every x86-64 (and most other processors) have.
#if defined(__AVX2__)
constexpr int LANEW = 8;
#else
constexpr int LANEW = 4;
#endif

using LANEI = std::int32_t __attribute__((vector_size(4 * LANEW)));
using LANEU = std::uint32_t __attribute__((vector_size(4 * LANEW)));

constexpr int LANESHIFT = 12;            // LDNORM
constexpr std::int32_t LANEESC = 16384;  // 4.0: |u| >= 2 escapes
constexpr int LANEMAX = ORBITROWMAX;
// A whole vector is stored at the end of a list, so every list has one
// vector to spare.
constexpr int LANESLOTS = LANEMAX + LANEW;

inline LANEI LANEMUL(LANEI a, LANEI b) {
    return reinterpret_cast<LANEI>(reinterpret_cast<LANEU>(a) * reinterpret_cast<LANEU>(b));
}
inline LANEI LANEADD(LANEI a, LANEI b) {
    return reinterpret_cast<LANEI>(reinterpret_cast<LANEU>(a) + reinterpret_cast<LANEU>(b));
}
inline LANEI LANESUB(LANEI a, LANEI b) {
    return reinterpret_cast<LANEI>(reinterpret_cast<LANEU>(a) - reinterpret_cast<LANEU>(b));
}
inline LANEI LANESAR(LANEI a) {
    return a >> LANESHIFT;
}
// 32768 + v: below 65536 exactly when v fits into 16 signed bits.
inline LANEU LANEBIAS(LANEI a) {
    return reinterpret_cast<LANEU>(a) + 32768u;
}

inline LANEI LOAD(const std::int32_t* p) {
    LANEI v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void STORE(std::int32_t* p, LANEI v) {
    std::memcpy(p, &v, sizeof v);
}

// Bit l set for every lane l that is -1.
inline unsigned LANEMASK(LANEI m) {
#if defined(__AVX2__)
    using LANEF = float __attribute__((vector_size(4 * LANEW)));
    return static_cast<unsigned>(__builtin_ia32_movmskps256(reinterpret_cast<LANEF>(m)));
#elif defined(__SSE__)
    using LANEF = float __attribute__((vector_size(4 * LANEW)));
    return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<LANEF>(m)));
#else
    unsigned bits = 0;
    for (int l = 0; l < LANEW; ++l) {
        bits |= static_cast<unsigned>(m[l] & 1) << l;
    }
    return bits;
#endif
}

// Lane l of the result is lane IDX[l] of V.
inline LANEI LANESHUFFLE(LANEI v, LANEI idx) {
#if defined(__AVX2__)
    return __builtin_ia32_permvarsi256(v, idx);
#else
    LANEI r{};
    for (int l = 0; l < LANEW; ++l) {
        r[l] = v[idx[l] & (LANEW - 1)];
    }
    return r;
#endif
}

// For every set of lanes (bit l for lane l): those lanes in order, then the
// others. Shuffling a vector by it moves the lanes of the set to the front.
struct LANEPACKTYP {
    std::int32_t P[1 << LANEW][LANEW];
};
constexpr LANEPACKTYP LANEPACKOF() {
    LANEPACKTYP t{};
    for (int m = 0; m < (1 << LANEW); ++m) {
        int j = 0;
        for (int l = 0; l < LANEW; ++l) {
            if ((m >> l & 1) != 0) {
                t.P[m][j++] = l;
            }
        }
        for (int l = 0; l < LANEW; ++l) {
            if ((m >> l & 1) == 0) {
                t.P[m][j++] = l;
            }
        }
    }
    return t;
}
constexpr LANEPACKTYP LANEPACK = LANEPACKOF();

// The orbits going on, one lane each, structure of arrays.
struct LANEBUFTYP {
    alignas(32) std::int32_t UR[LANESLOTS];
    alignas(32) std::int32_t UI[LANESLOTS];
    alignas(32) std::int32_t ARAI6[LANESLOTS];  // 3 Im(a^2)
    alignas(32) std::int32_t AR2[LANESLOTS];    // Re(a^2)
    alignas(32) std::int32_t IDX[LANESLOTS];    // which sample of the row
};

struct LANEWORKTYP {
    LANEBUFTYP B;
    // The samples that have ended with a count worth handing back, and
    // those counts.
    alignas(32) std::int32_t ENDIDX[LANESLOTS];
    alignas(32) std::int32_t ENDIT[LANESLOTS];
};

// The counts of a row so far, kept apart from the arrays (so that they stay
// in registers while the arrays are written).
struct LANETALLYTYP {
    int J = 0;      // lanes going on into the next buffer
    int ENDED = 0;  // entries of ENDIDX and ENDIT
    int TESTED = 0;
    std::uint64_t ITERSUM = 0;
};

// The two squares of the escape test, rescaled.
inline void LANESQUARES(LANEI ur, LANEI ui, LANEI& sr, LANEI& si) {
    sr = LANESAR(LANEMUL(ur, ur));
    si = LANESAR(LANEMUL(ui, ui));
}

// -1 in the lanes whose point passes the escape test (|u| < 2).
inline LANEI LANEINSIDE(LANEI ur, LANEI ui) {
    LANEI sr, si;
    LANESQUARES(ur, ui, sr, si);
    return LANEADD(sr, si) < LANEESC;
}

// The rest of an iteration for a point that has passed the escape test: the
// new point (UT, UN), and -1 in the lanes where every value fits.
inline LANEI LANESTEP(LANEI ur, LANEI ui, LANEI arai6, LANEI ar2, LANEI br, LANEI bi, LANEI& ut,
                      LANEI& un) {
    LANEI sr, si;
    LANESQUARES(ur, ui, sr, si);
    const LANEI s = LANEADD(si, ar2);
    const LANEI fr = LANESUB(sr, LANEADD(LANEADD(s, s), s));
    ut = LANEADD(br, LANESAR(LANEADD(LANEMUL(fr, ur), LANEMUL(arai6, ui))));
    const LANEI d = LANESUB(sr, ar2);
    const LANEI fi = LANESUB(si, LANEADD(LANEADD(d, d), d));
    // From the old UI and UR.
    un = LANESUB(bi, LANESAR(LANEADD(LANEMUL(fi, ui), LANEMUL(arai6, ur))));
    return reinterpret_cast<LANEI>((LANEBIAS(fr) | LANEBIAS(ut) | LANEBIAS(fi) | LANEBIAS(un)) <
                                   65536u);
}

// File the lanes of one vector after iteration P: the lanes in GOON go on
// into TO at position J; of the other valid lanes, which end, the ones in
// the list when LIST is set. COUNT holds what each lane has completed, FITS
// the lanes that completed iteration P. STAY: the vector was read from TO
// at J, so that lanes which all go on have their fixed values there.
inline void LANEFILE(LANEWORKTYP& W, LANETALLYTYP& T, LANEBUFTYP& TO, unsigned GOON, unsigned VALID,
                     unsigned FITS, bool LIST, bool STAY, LANEI count, LANEI ut, LANEI un,
                     LANEI arai6, LANEI ar2, LANEI idx) {
    T.ITERSUM += static_cast<unsigned>(__builtin_popcount(FITS & VALID));
    if (GOON == (1u << LANEW) - 1 && STAY) {
        // All of them go on, in their places: only the point is new.
        STORE(TO.UR + T.J, ut);
        STORE(TO.UI + T.J, un);
        T.J += LANEW;
    } else if (GOON != 0) {
        const LANEI go = LOAD(LANEPACK.P[GOON]);
        STORE(TO.UR + T.J, LANESHUFFLE(ut, go));
        STORE(TO.UI + T.J, LANESHUFFLE(un, go));
        STORE(TO.ARAI6 + T.J, LANESHUFFLE(arai6, go));
        STORE(TO.AR2 + T.J, LANESHUFFLE(ar2, go));
        STORE(TO.IDX + T.J, LANESHUFFLE(idx, go));
        T.J += __builtin_popcount(GOON);
    }
    const unsigned END = VALID & ~GOON;
    if (LIST && END != 0) {
        const LANEI end = LOAD(LANEPACK.P[END]);
        STORE(W.ENDIDX + T.ENDED, LANESHUFFLE(idx, end));
        STORE(W.ENDIT + T.ENDED, LANESHUFFLE(count, end));
        T.ENDED += __builtin_popcount(END);
    }
}

// After iteration P: what each lane has completed, and which go on. A lane
// whose values did not all fit has completed P - 1; one whose new point
// fails the escape test that the next iteration begins with ends here with
// P, which saves that iteration a pass of its own. After the LAST iteration
// that the limit allows, every lane ends.
inline LANEI LANEAFTER(LANEI fits, LANEI ut, LANEI un, std::int32_t P, bool LAST, LANEI& goon) {
    goon = LAST ? LANEI{} : fits & LANEINSIDE(ut, un);
    return (LANEI{} + (P - 1)) - fits;  // a set mask is -1
}

// Bit l set for every lane l < N of a vector whose sample is tested, from
// the N (at most LANEW) flags SKIP, each 0 or 1: the flags gathered into one
// word a byte each, and the low bit of every byte multiplied into the top
// bits (no two of them meet, so nothing carries).
inline unsigned LANETESTED(const std::uint8_t* SKIP, int N) {
    std::uint64_t x = 0;
    if (N == LANEW) {
        for (int l = 0; l < LANEW; ++l) {
            x |= std::uint64_t{SKIP[l]} << (8 * l);
        }
    } else {
        for (int l = 0; l < N; ++l) {
            x |= std::uint64_t{SKIP[l]} << (8 * l);
        }
    }
    const unsigned skipped =
        LANEW == 8 ? static_cast<unsigned>((x * 0x0102040810204080u) >> 56)
                   : static_cast<unsigned>(static_cast<std::uint32_t>(x) * 0x10204080u >> 28);
    return ~skipped & ((1u << N) - 1);
}

// Whether the lanes that end after iteration P, with P - 1 or P, can have a
// count that IN keeps.
inline bool LANELIST(const ORBITROWINTYP& IN, std::int32_t P) {
    return P >= IN.KEEPMIN && P - 1 <= IN.KEEPMAX;
}

// The first pass: the set-up of ORBIT for the tested samples of row IN, the
// escape test of the start point and the first iteration, into the buffer.
// The numbers of the tested samples are moved together first (into the
// buffer's IDX, where the lanes going on then take their places), so that
// the hidden ones take no lanes.
inline void LANEFIRST(LANEWORKTYP& W, LANETALLYTYP& TALLY, const ORBITROWINTYP& IN, bool LAST) {
    const std::int32_t AI = IN.AI;
    const LANEI br = LANEI{} + IN.BR;
    const LANEI bi = LANEI{} + IN.BI;
    const LANEI ai = LANEI{} + AI;
    const LANEI ai2 = LANEI{} + AI * AI;
    const bool LIST = LANELIST(IN, 1);
    LANEI lane{};
    for (int l = 0; l < LANEW; ++l) {
        lane[l] = l;
    }
    LANETALLYTYP T = TALLY;
    int NT = 0;
    for (int k = 0; k < IN.N; k += LANEW) {
        const unsigned VALID = LANETESTED(IN.SKIP + k, IN.N - k < LANEW ? IN.N - k : LANEW);
        if (VALID != 0) {
            STORE(W.B.IDX + NT, LANESHUFFLE(lane + k, LOAD(LANEPACK.P[VALID])));
            NT += __builtin_popcount(VALID);
        }
    }
    // The lanes past the last tested sample read something defined.
    STORE(W.B.IDX + NT, LANEI{});
    T.TESTED += NT;
    T.J = 0;
    for (int k = 0; k < NT; k += LANEW) {
        const int n = NT - k < LANEW ? NT - k : LANEW;
        const LANEI idx = LOAD(W.B.IDX + k);
        // Re a of sample k in 16-bit arithmetic: the low 16 bits of the
        // exact value, sign-extended.
        const LANEU a32 = static_cast<std::uint32_t>(IN.XBEG) +
                          reinterpret_cast<LANEU>(idx) * static_cast<std::uint32_t>(IN.XSTEP);
        const LANEI a = reinterpret_cast<LANEI>(a32 << 16) >> 16;
        // 6 AR as a 16-bit value, wrapping as ORBIT's factor does.
        const LANEI a6 = reinterpret_cast<LANEI>(reinterpret_cast<LANEU>(a) * 6u << 16) >> 16;
        const LANEI arai6 = LANESAR(LANEMUL(a6, ai));
        const LANEI ar2 = LANESAR(LANESUB(LANEMUL(a, a), ai2));
        const LANEI setup = reinterpret_cast<LANEI>((LANEBIAS(arai6) | LANEBIAS(ar2)) < 65536u);
        const LANEI ur = IN.FROMB ? br : LANESUB(LANEI{}, a);
        const LANEI ui = IN.FROMB ? bi : LANEI{} - AI;
        LANEI ut, un;
        const LANEI fits =
            setup & LANEINSIDE(ur, ui) & LANESTEP(ur, ui, arai6, ar2, br, bi, ut, un);
        LANEI goon;
        const LANEI count = LANEAFTER(fits, ut, un, 1, LAST, goon);
        const unsigned VALID = (1u << n) - 1;
        LANEFILE(W, T, W.B, LANEMASK(goon) & VALID, VALID, LANEMASK(fits), LIST, false, count, ut,
                 un, arai6, ar2, idx);
    }
    TALLY = T;
}

// Iteration P over the lanes in the buffer. A vector is read before anything
// is stored at or below it, and what is stored for it ends within it.
inline void LANEPASS(LANEWORKTYP& W, LANETALLYTYP& TALLY, const ORBITROWINTYP& IN, std::int32_t P,
                     bool LAST) {
    LANEBUFTYP& B = W.B;
    const LANEI br = LANEI{} + IN.BR;
    const LANEI bi = LANEI{} + IN.BI;
    const bool LIST = LANELIST(IN, P);
    LANETALLYTYP T = TALLY;
    const int N = T.J;
    T.J = 0;
    for (int k = 0; k < N; k += LANEW) {
        const LANEI ur = LOAD(B.UR + k);
        const LANEI ui = LOAD(B.UI + k);
        const LANEI arai6 = LOAD(B.ARAI6 + k);
        const LANEI ar2 = LOAD(B.AR2 + k);
        LANEI ut, un;
        const LANEI fits = LANESTEP(ur, ui, arai6, ar2, br, bi, ut, un);
        LANEI goon;
        const LANEI count = LANEAFTER(fits, ut, un, P, LAST, goon);
        const int n = N - k < LANEW ? N - k : LANEW;
        const unsigned VALID = (1u << n) - 1;
        LANEFILE(W, T, B, LANEMASK(goon) & VALID, VALID, LANEMASK(fits), LIST, T.J == k, count, ut,
                 un, arai6, ar2, LOAD(B.IDX + k));
    }
    TALLY = T;
}

// ORBIT for the samples of row IN, as ORBITROW hands them back.
inline void ORBITLANES(const ORBITROWINTYP& IN, ORBITROWOUTTYP& OUT) {
    LANEWORKTYP W;
    LANETALLYTYP T;
    // The limit test follows each iteration, so at least one is run; the
    // point of the last one is never tested.
    const std::int32_t LIMIT = IN.ITERMAX > 1 ? IN.ITERMAX : 1;
    LANEFIRST(W, T, IN, LIMIT == 1);
    std::int32_t P = 1;  // iterations done by the lanes going on
    while (T.J > 0) {
        ++P;
        LANEPASS(W, T, IN, P, P == LIMIT);
    }
    OUT.TESTED = T.TESTED;
    OUT.ITERSUM = T.ITERSUM;
    for (std::uint64_t& w : OUT.KEPT) {
        w = 0;
    }
    for (int k = 0; k < T.ENDED; ++k) {
        const std::int32_t c = W.ENDIT[k];
        if (c >= IN.KEEPMIN && c <= IN.KEEPMAX) {
            const std::int32_t i = W.ENDIDX[k];
            OUT.KEPT[i >> 6] |= std::uint64_t{1} << (i & 63);
            OUT.IT[i] = static_cast<std::int16_t>(c);
        }
    }
}

}  // namespace
