// The reference slice: colour classes, the shading of single points and the
// solid block drawn through the whole slice loop.
#include "render/sweep.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/proginit.h"
#include "common/state.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/hide.h"
#include "render/sweep_slice.h"

namespace {

std::uint64_t BITCOUNT(const AHIDETYP& M) {
    std::uint64_t n = 0;
    for (std::uint8_t b : M.B) {
        n += static_cast<std::uint64_t>(std::popcount(b));
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Colour classes

struct ClassCase {
    int preset;
    std::int16_t ITERATIONS;
    std::int16_t colour;  // 0: not plotted
};

TEST(COLCLASS, PresetsFourAndFive) {
    // Preset 4: ITERMIN 5, ITERMAX 14, COLSTEP 1, FILLED.
    // Preset 5: ITERMIN 9, ITERMAX 50, COLSTEP 5, not FILLED.
    const ClassCase cases[] = {
        {4, 0, 0},  {4, 4, 0},  {4, 5, 2},  {4, 6, 3},  {4, 7, 4},  {4, 8, 5},  {4, 9, 2},
        {4, 10, 3}, {4, 11, 4}, {4, 12, 5}, {4, 13, 2}, {4, 14, 1}, {4, 15, 1}, {5, 0, 0},
        {5, 8, 0},  {5, 9, 2},  {5, 13, 2}, {5, 14, 3}, {5, 18, 3}, {5, 19, 4}, {5, 23, 4},
        {5, 24, 5}, {5, 28, 5}, {5, 29, 2}, {5, 48, 5}, {5, 49, 2}, {5, 50, 0}, {5, 51, 0},
    };
    for (const auto& c : cases) {
        const bool four = c.preset == 4;
        const std::int16_t got =
            COLCLASS(c.ITERATIONS, four ? 5 : 9, four ? 14 : 50, four, four ? 1 : 5);
        EXPECT_EQ(got, c.colour) << "preset " << c.preset << " count " << c.ITERATIONS;
    }
}

// ---------------------------------------------------------------------------
// Shading of one point, slice by itself

namespace {

constexpr std::int16_t SPLEN = 8;
constexpr std::int16_t SITERMAX = 11;

struct SampleXY {
    std::int16_t PX, PY;
};

// Everything in the slice is plotted with base colour 1 (never escaped),
// except the samples listed as unplotted, which escape at once.
struct ShadeCase {
    const char* what;
    SampleXY target;  // whose colour is looked at
    std::int16_t PZ;
    bool PLANE1;
    std::vector<SampleXY> unplotted;  // escape at once, not plotted
    std::vector<SampleXY> hidden;     // position covered in AHIDE before the slice
    int above;         // 1 or 2: cover (VX, VY - above) of the target's successor in AHIDE
    bool snapcovered;  // cover the probe position (VXOLD - 1, VY) in the snapshot
    std::int16_t colour;
};

std::int16_t SHADE(const ShadeCase& c, std::uint64_t& twice) {
    SLICEINTYP IN;
    IN.LAYOUT = {SPLEN, 0, 0};
    IN.F.XBEG = 0;
    IN.F.XSTEP = 1;  // AR = PX, AI = PY: the fake orbit knows the sample
    IN.F.YBEG = 0;
    IN.F.YSTEP = 1;
    IN.ITERMIN = 9;
    IN.ITERMAX = SITERMAX;
    IN.FILLED = true;
    IN.PICNUM = 1;
    IN.PZ = c.PZ;

    static AHIDETYP AHIDE, SNAP;
    std::memset(&AHIDE, 0, sizeof AHIDE);
    std::memset(&SNAP, 0, sizeof SNAP);
    for (const auto& h : c.hidden) {
        const VPOSTYP V = VCOORD(h.PX, h.PY, c.PZ);
        SETHIDDEN(AHIDE, V.VX, V.VY);
    }
    const VPOSTYP NEXT = VCOORD(static_cast<std::int16_t>(c.target.PX + 1), c.target.PY, c.PZ);
    const VPOSTYP OWN = VCOORD(c.target.PX, c.target.PY, c.PZ);
    if (c.above > 0) {
        SETHIDDEN(AHIDE, NEXT.VX, static_cast<std::int16_t>(NEXT.VY - c.above));
    }
    if (c.snapcovered) {
        SETHIDDEN(SNAP, static_cast<std::int16_t>(OWN.VX - 1), NEXT.VY);
    }

    SWEEPTYP S;
    S.PLANE1 = c.PLANE1;
    std::map<std::pair<int, int>, std::int16_t> plots;
    twice = 0;
    const auto unplotted = c.unplotted;
    SWEEPSLICE(
        IN, S, AHIDE, SNAP,
        [&](std::int16_t AR, std::int16_t AI, std::int16_t, std::int16_t, bool, std::int16_t MAX) {
            for (const auto& u : unplotted) {
                if (u.PX == AR && u.PY == AI) {
                    return std::int16_t{0};
                }
            }
            return MAX;
        },
        [&](std::int16_t x, std::int16_t y, std::int16_t colour) {
            if (!plots.emplace(std::pair{int{x}, int{y}}, colour).second) {
                ++twice;
            }
        });
    const auto it = plots.find({OWN.VX, OWN.VY});
    return it == plots.end() ? std::int16_t{0} : it->second;
}

}  // namespace

TEST(SWEEPSLICE, ShadesOnePointByItsNeighbours) {
    constexpr std::int16_t TOP = SPLEN - 1;
    const ShadeCase cases[] = {
        {"inside a run", {3, 3}, TOP, false, {}, {}, 0, false, 6},
        {"run ends, next neither plotted nor hidden",
         {3, 3},
         TOP,
         false,
         {{4, 3}},
         {},
         0,
         false,
         11},
        {"next sample hidden", {3, 3}, TOP, false, {}, {{4, 3}}, 0, false, 1},
        {"probe covered in the snapshot", {3, 3}, TOP, false, {}, {}, 0, true, 1},
        {"probe covered in the snapshot, run ends", {3, 3}, TOP, false, {{4, 3}}, {}, 0, true, 1},
        {"first row", {3, 0}, TOP, false, {}, {}, 0, false, 1},
        {"first row, run ends", {3, 0}, TOP, false, {{4, 0}}, {}, 0, false, 1},
        {"last sample of the row", {SPLEN - 1, 3}, TOP, false, {}, {}, 0, false, 11},
        {"last sample of the first row", {SPLEN - 1, 0}, TOP, false, {}, {}, 0, false, 11},
        {"below a skipped top slice: nothing above", {3, 3}, TOP, true, {}, {}, 0, false, 6},
        {"below a skipped top slice, run ends", {3, 3}, TOP, true, {{4, 3}}, {}, 0, false, 11},
        {"PLANE1, point one slice up", {3, 3}, TOP - 1, true, {}, {}, 1, false, 1},
        {"PLANE1, point one slice up, run ends", {3, 3}, TOP - 1, true, {{4, 3}}, {}, 1, false, 6},
        {"PLANE1, point two slices up", {3, 3}, TOP - 2, true, {}, {}, 2, false, 1},
        // Slice PZ + 2 does not exist for PZ = PLEN - 2: its position counts as free.
        {"PLANE1, two up from the slice below the top", {3, 3}, TOP - 1, true, {}, {}, 2, false, 6},
        {"PLANE1 false ignores the points above", {3, 3}, TOP - 2, false, {}, {}, 1, false, 6},
        {"PLANE1, sample PX - 3 of the successor hidden",
         {3, 3},
         TOP,
         true,
         {},
         {{1, 3}},
         0,
         false,
         1},
        {"PLANE1, sample PX - 2 of the successor hidden",
         {3, 3},
         TOP,
         true,
         {},
         {{2, 3}},
         0,
         false,
         1},
        {"PLANE1, sample PX - 4 hidden is out of reach",
         {3, 3},
         TOP,
         true,
         {},
         {{0, 3}},
         0,
         false,
         6},
    };
    for (const auto& c : cases) {
        std::uint64_t twice = 0;
        EXPECT_EQ(SHADE(c, twice), c.colour) << c.what;
        EXPECT_EQ(twice, 0u) << c.what;
    }
}

TEST(SWEEPSLICE, CountsAndCarriesThePreviousSample) {
    SLICEINTYP IN;
    IN.LAYOUT = {4, 10, 20};
    IN.F.XBEG = 0;
    IN.F.XSTEP = 1;
    IN.F.YBEG = 0;
    IN.F.YSTEP = 1;
    IN.ITERMIN = 2;
    IN.ITERMAX = 6;
    IN.FILLED = false;
    IN.PZ = 3;
    static AHIDETYP AHIDE, SNAP;
    std::memset(&AHIDE, 0, sizeof AHIDE);
    std::memset(&SNAP, 0, sizeof SNAP);
    const VPOSTYP H = VCOORD(1, 1, 3);
    SETHIDDEN(AHIDE, H.VX, H.VY);
    SWEEPTYP S;
    std::uint64_t calls = 0;
    std::map<std::pair<int, int>, std::int16_t> plots;
    // Count = PX + PY: plotted (2 ... 5) where PX + PY >= 2, not where it is 6.
    const SWEEPSTATSTYP ST = SWEEPSLICE(
        IN, S, AHIDE, SNAP,
        [&](std::int16_t AR, std::int16_t AI, std::int16_t, std::int16_t, bool, std::int16_t) {
            ++calls;
            return static_cast<std::int16_t>(AR + AI);
        },
        [&](std::int16_t x, std::int16_t y, std::int16_t colour) {
            plots[{x - 10, y - 20}] = colour;
        });
    // The last sample of a row goes to the brightest band of its hue: counts
    // 3, 4 and 5 are base colours 3, 4 and 5.
    for (std::int16_t PY = 0; PY < 3; ++PY) {
        const VPOSTYP V = VCOORD(3, PY, 3);
        EXPECT_EQ((plots[{V.VX, V.VY}]), 13 + PY) << "row " << PY;
    }
    // (2, 3), count 5, is followed by (3, 3), count 6, neither plotted nor hidden.
    const VPOSTYP R = VCOORD(2, 3, 3);
    EXPECT_EQ((plots[{R.VX, R.VY}]), 15);
    EXPECT_EQ(ST.samples, 16u);
    EXPECT_EQ(ST.hidden, 1u);
    EXPECT_EQ(ST.tested, 15u);
    EXPECT_EQ(calls, 15u);
    EXPECT_EQ(ST.iterations, 48u - 2u);  // sum of PX + PY over the 4 x 4 samples but (1, 1)
    // Plotted: the 12 samples with PX + PY in 2 ... 5, less the hidden (1, 1).
    EXPECT_EQ(ST.plotted, 11u);
    EXPECT_EQ(BITCOUNT(AHIDE), ST.plotted + 1);
    // The last sample tested was (3, 3), count 6, not plotted: COLNEW stayed at the
    // class of (2, 3), count 5, (5 - 2) div 1 and 3 = 3, plus 2.
    EXPECT_EQ(S.COLNEW, 5);
    EXPECT_EQ(S.COLOLD, 5);
    const VPOSTYP LAST = VCOORD(3, 3, 3);
    EXPECT_EQ(S.VXOLD, LAST.VX);
    EXPECT_EQ(S.VYOLD, LAST.VY);
}

// ---------------------------------------------------------------------------
// The solid block through the whole slice loop

namespace {

constexpr std::int16_t BPLEN = 24;
constexpr std::int16_t BVX0 = 300, BVY0 = 240;

// Every sample reaches ITERMAX.
SWEEPSTATSTYP SOLIDSLICE(const SLICEINTYP& IN, SWEEPTYP& S, AHIDETYP& AHIDE, const AHIDETYP& SNAP) {
    return SWEEPSLICE(
        IN, S, AHIDE, SNAP,
        [](std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool, std::int16_t MAX) {
            return MAX;
        },
        [](std::int16_t x, std::int16_t y, std::int16_t colour) { PUTPIXEL(x, y, colour); });
}

class SolidBlock : public ::testing::Test {
  protected:
    void SetUp() override {
        HLRESET();
        PROGINIT();
        ONCE.LAYOUT = {BPLEN, BVX0, BVY0};
        PIC.P.ITERMIN = 9;
        PIC.P.ITERMAX = 11;
        PIC.P.FILLED = true;
        PIC.P.COLSTEP = 1;
        PIC.P.SLICES = std::string(1, '*');
        RUN.PICNUM = 1;
        CLEARDEVICE();
    }
    void TearDown() override { PROGEXIT(); }

    static int PIXEL(std::int16_t PX, std::int16_t PY, std::int16_t PZ) {
        const VPOSTYP V = VCOORD(PX, PY, PZ);
        return SCRPIXEL(V.VX + BVX0, V.VY + BVY0);
    }
};

}  // namespace

TEST_F(SolidBlock, FacesInTheirBandsAndTheInsideHidden) {
    PICTUREBY(SOLIDSLICE);
    const std::int16_t TOP = BPLEN - 1, LAST = BPLEN - 1;
    for (std::int16_t PY = 0; PY < BPLEN; ++PY) {
        for (std::int16_t PX = 0; PX < BPLEN; ++PX) {
            const int want = PX == LAST ? 11 : (PY == 0 ? 1 : 6);
            EXPECT_EQ(PIXEL(PX, PY, TOP), want) << "top face " << PX << "," << PY;
        }
    }
    for (std::int16_t PZ = 0; PZ < TOP; ++PZ) {
        for (std::int16_t PX = 0; PX < LAST; ++PX) {
            EXPECT_EQ(PIXEL(PX, 0, PZ), 1) << "front face " << PX << "," << PZ;
        }
        for (std::int16_t PY = 0; PY < BPLEN; ++PY) {
            EXPECT_EQ(PIXEL(LAST, PY, PZ), 11) << "side face " << PY << "," << PZ;
        }
    }

    // Below the top slice only the front and the side face are seen.
    const std::uint64_t N = BPLEN;
    const SWEEPSTATSTYP& ST = SWEEPSTATS();
    EXPECT_EQ(ST.samples, N * N * N);
    EXPECT_EQ(ST.hidden, (N - 1) * (N - 1) * (N - 1));
    EXPECT_EQ(ST.tested, ST.samples - ST.hidden);
    EXPECT_EQ(ST.iterations, ST.tested * 11);
    EXPECT_EQ(ST.plotted, N * N + (N - 1) * (2 * N - 1));

    // One bit per point, the snapshot equal to the map, and nothing but the
    // points on the screen outside the bottom text row of the time line.
    EXPECT_EQ(BITCOUNT(PIC.AHIDE), ST.plotted);
    EXPECT_EQ(std::memcmp(&PIC.AHIDE, ONCE.AHIDOLDPTR, sizeof(AHIDETYP)), 0);
    std::uint64_t lit = 0;
    for (int y = 0; y < GETMAXY() - 8; ++y) {
        for (int x = 0; x < SCRWIDTH(); ++x) {
            lit += SCRPIXEL(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(lit, ST.plotted);
    EXPECT_EQ(RUN.CH, 0);
}
