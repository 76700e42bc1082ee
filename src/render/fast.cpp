// The fast slice: rows on the worker pool, each row tested in SIMD lanes and
// shaded from one plotted sample to the next; the points gathered by thread
// and applied afterwards on the calling thread.
#include "render/fast.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/fast_pool.h"
#include "render/fast_row.h"
#include "render/hide.h"

using namespace fastrow;

namespace {

// The coverage a row of the per-slice sweep reads: the map as it was before
// the slice (AHIDE, which the rows leave alone) and the snapshot.
struct MAPCOVTYP {
    const AHIDETYP& AHIDE;
    const AHIDETYP& SNAP;
    // HID of a row: which of its samples lie on covered positions.
    void ROW(std::int16_t PLEN, std::int16_t PY, std::int16_t PZ, std::uint8_t* HID) const {
        ROWHIDDENBY([&](int ofs) { return unsigned{AHIDE.B[ofs]}; }, PLEN, PY, PZ, HID);
    }
    // The exposure probes above a sample.
    bool NOW(std::int16_t VX, std::int16_t VY) const { return HIDDEN(AHIDE, VX, VY); }
    // The edge probe, in the snapshot.
    bool OLD(std::int16_t VX, std::int16_t VY) const { return HIDDENOLD(&SNAP, VX, VY); }
};

// The threads' parts and the summary of the slice's last row, kept from
// slice to slice.
struct FASTSLICEBUFTYP {
    std::vector<FASTPARTTYP> PARTS;
    FASTROWTYP LAST;
};
FASTSLICEBUFTYP& BUF() {
    static FASTSLICEBUFTYP buf;
    return buf;
}

}  // namespace

SWEEPSTATSTYP FASTSLICEON(int THREADS, const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE,
                          const AHIDETYP& SNAP) {
    const std::int16_t PLEN = IN.LAYOUT.PLEN;
    SWEEPSTATSTYP ST;
    ST.samples = static_cast<std::uint64_t>(PLEN) * static_cast<std::uint64_t>(PLEN);
    if (PLEN <= 0) {
        return ST;
    }
    THREADS = std::max(1, THREADS);
    FASTSLICEBUFTYP& B = BUF();
    if (B.PARTS.size() < static_cast<std::size_t>(THREADS)) {
        B.PARTS.resize(static_cast<std::size_t>(THREADS));
    }
    for (int w = 0; w < THREADS; ++w) {
        FASTPARTTYP& P = B.PARTS[static_cast<std::size_t>(w)];
        P.PLOTS.clear();
        P.ST = SWEEPSTATSTYP{};
        P.LASTPLOTROW = -1;
    }
    const bool PLANE1 = S.PLANE1;
    const MAPCOVTYP MAPCOV{AHIDE, SNAP};
    POOLRUN(THREADS, PLEN, [&](int PY, int w) {
        FASTPLOTTYP PLOTS[PMAX];
        FASTROWTYP R;
        FASTROW(IN, PLANE1, MAPCOV, static_cast<std::int16_t>(PY), R, PLOTS);
        FASTPARTTYP& P = B.PARTS[static_cast<std::size_t>(w)];
        P.PLOTS.insert(P.PLOTS.end(), PLOTS, PLOTS + R.NPLOTS);
        P.ST += R.ST;
        if (R.COLSET && PY > P.LASTPLOTROW) {
            P.LASTPLOTROW = PY;
            P.COLNEW = R.COLNEW;
        }
        if (PY == PLEN - 1) {
            B.LAST = R;
        }
    });

    // The threads' parts in any order; COLNEW is that of the last row that
    // plotted anything, or kept.
    std::int16_t COLNEW = S.COLNEW;
    int LASTPLOTROW = -1;
    for (int w = 0; w < THREADS; ++w) {
        const FASTPARTTYP& P = B.PARTS[static_cast<std::size_t>(w)];
        PLOTPART(P, IN.LAYOUT, AHIDE);
        ST += P.ST;
        if (P.LASTPLOTROW > LASTPLOTROW) {
            LASTPLOTROW = P.LASTPLOTROW;
            COLNEW = P.COLNEW;
        }
    }
    SLICEREGS(B.LAST, COLNEW, S);
    return ST;
}

SWEEPSTATSTYP FASTSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP) {
    return FASTSLICEON(POOLTHREADS(ONCE.THREADS), IN, S, AHIDE, SNAP);
}
