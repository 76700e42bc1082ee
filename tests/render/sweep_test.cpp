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

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/state.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/program.h"
#include "volume/hide.h"
#include "volume/sweep_slice.h"

namespace {

std::uint64_t bit_count(const AHIDETYP& m) {
    std::uint64_t n = 0;
    for (std::uint8_t b : m.b) {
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

TEST(ColClass, PresetsFourAndFive) {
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
            col_class(c.ITERATIONS, four ? 5 : 9, four ? 14 : 50, four, four ? 1 : 5);
        EXPECT_EQ(got, c.colour) << "preset " << c.preset << " count " << c.ITERATIONS;
    }
}

// ---------------------------------------------------------------------------
// Shading of one point, slice by itself

namespace {

constexpr std::int16_t kSplen = 8;
constexpr std::int16_t kSitermax = 11;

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

std::int16_t shade(const ShadeCase& c, std::uint64_t& twice) {
    SliceIn in;
    in.layout = {kSplen, 0, 0};
    in.AR = {0, 1, 0};  // AR = PX, AI = PY: the fake orbit knows the sample
    in.AI = {0, 0, 1};
    in.ITERMIN = 9;
    in.ITERMAX = kSitermax;
    in.FILLED = true;
    in.PZ = c.PZ;

    static AHIDETYP AHIDE, snap;
    std::memset(&AHIDE, 0, sizeof AHIDE);
    std::memset(&snap, 0, sizeof snap);
    for (const auto& h : c.hidden) {
        const ViewPos v = VCOORD(h.PX, h.PY, c.PZ);
        SETHIDDEN(AHIDE, v.VX, v.VY);
    }
    const ViewPos next = VCOORD(static_cast<std::int16_t>(c.target.PX + 1), c.target.PY, c.PZ);
    const ViewPos own = VCOORD(c.target.PX, c.target.PY, c.PZ);
    if (c.above > 0) {
        SETHIDDEN(AHIDE, next.VX, static_cast<std::int16_t>(next.VY - c.above));
    }
    if (c.snapcovered) {
        SETHIDDEN(snap, static_cast<std::int16_t>(own.VX - 1), next.VY);
    }

    SweepState s;
    s.PLANE1 = c.PLANE1;
    std::map<std::pair<int, int>, std::int16_t> plots;
    twice = 0;
    const auto unplotted = c.unplotted;
    sweep_slice(
        in, s, AHIDE, snap,
        [&](std::int64_t AR, std::int64_t AI, std::int64_t, std::int64_t) {
            for (const auto& u : unplotted) {
                if (u.PX == AR && u.PY == AI) {
                    return std::int32_t{0};
                }
            }
            return in.ITERMAX;
        },
        [&](std::int16_t x, std::int16_t y, std::int16_t colour) {
            if (!plots.emplace(std::pair{int{x}, int{y}}, colour).second) {
                ++twice;
            }
        });
    const auto it = plots.find({own.VX, own.VY});
    return it == plots.end() ? std::int16_t{0} : it->second;
}

}  // namespace

TEST(SweepSlice, ShadesOnePointByItsNeighbours) {
    constexpr std::int16_t kTop = kSplen - 1;
    const ShadeCase cases[] = {
        {"inside a run", {3, 3}, kTop, false, {}, {}, 0, false, 6},
        {"run ends, next neither plotted nor hidden",
         {3, 3},
         kTop,
         false,
         {{4, 3}},
         {},
         0,
         false,
         11},
        {"next sample hidden", {3, 3}, kTop, false, {}, {{4, 3}}, 0, false, 1},
        {"probe covered in the snapshot", {3, 3}, kTop, false, {}, {}, 0, true, 1},
        {"probe covered in the snapshot, run ends", {3, 3}, kTop, false, {{4, 3}}, {}, 0, true, 1},
        {"first row", {3, 0}, kTop, false, {}, {}, 0, false, 1},
        {"first row, run ends", {3, 0}, kTop, false, {{4, 0}}, {}, 0, false, 1},
        {"last sample of the row", {kSplen - 1, 3}, kTop, false, {}, {}, 0, false, 11},
        {"last sample of the first row", {kSplen - 1, 0}, kTop, false, {}, {}, 0, false, 11},
        {"below a skipped top slice: nothing above", {3, 3}, kTop, true, {}, {}, 0, false, 6},
        {"below a skipped top slice, run ends", {3, 3}, kTop, true, {{4, 3}}, {}, 0, false, 11},
        {"PLANE1, point one slice up", {3, 3}, kTop - 1, true, {}, {}, 1, false, 1},
        {"PLANE1, point one slice up, run ends", {3, 3}, kTop - 1, true, {{4, 3}}, {}, 1, false, 6},
        {"PLANE1, point two slices up", {3, 3}, kTop - 2, true, {}, {}, 2, false, 1},
        // Slice PZ + 2 does not exist for PZ = PLEN - 2: its position counts as free.
        {"PLANE1, two up from the slice below the top",
         {3, 3},
         kTop - 1,
         true,
         {},
         {},
         2,
         false,
         6},
        {"PLANE1 false ignores the points above", {3, 3}, kTop - 2, false, {}, {}, 1, false, 6},
        {"PLANE1, sample PX - 3 of the successor hidden",
         {3, 3},
         kTop,
         true,
         {},
         {{1, 3}},
         0,
         false,
         1},
        {"PLANE1, sample PX - 2 of the successor hidden",
         {3, 3},
         kTop,
         true,
         {},
         {{2, 3}},
         0,
         false,
         1},
        {"PLANE1, sample PX - 4 hidden is out of reach",
         {3, 3},
         kTop,
         true,
         {},
         {{0, 3}},
         0,
         false,
         6},
    };
    for (const auto& c : cases) {
        std::uint64_t twice = 0;
        EXPECT_EQ(shade(c, twice), c.colour) << c.what;
        EXPECT_EQ(twice, 0u) << c.what;
    }
}

TEST(SweepSlice, CountsAndCarriesThePreviousSample) {
    SliceIn in;
    in.layout = {4, 10, 20};
    in.AR = {0, 1, 0};
    in.AI = {0, 0, 1};
    in.ITERMIN = 2;
    in.ITERMAX = 6;
    in.FILLED = false;
    in.PZ = 3;
    static AHIDETYP AHIDE, snap;
    std::memset(&AHIDE, 0, sizeof AHIDE);
    std::memset(&snap, 0, sizeof snap);
    const ViewPos h = VCOORD(1, 1, 3);
    SETHIDDEN(AHIDE, h.VX, h.VY);
    SweepState s;
    std::uint64_t calls = 0;
    std::map<std::pair<int, int>, std::int16_t> plots;
    // Count = PX + PY: plotted (2 ... 5) where PX + PY >= 2, not where it is 6.
    const SweepStats st = sweep_slice(
        in, s, AHIDE, snap,
        [&](std::int64_t AR, std::int64_t AI, std::int64_t, std::int64_t) {
            ++calls;
            return static_cast<std::int32_t>(AR + AI);
        },
        [&](std::int16_t x, std::int16_t y, std::int16_t colour) {
            plots[{x - 10, y - 20}] = colour;
        });
    // The last sample of a row goes to the brightest band of its hue: counts
    // 3, 4 and 5 are base colours 3, 4 and 5.
    for (std::int16_t PY = 0; PY < 3; ++PY) {
        const ViewPos v = VCOORD(3, PY, 3);
        EXPECT_EQ((plots[{v.VX, v.VY}]), 13 + PY) << "row " << PY;
    }
    // (2, 3), count 5, is followed by (3, 3), count 6, neither plotted nor hidden.
    const ViewPos r = VCOORD(2, 3, 3);
    EXPECT_EQ((plots[{r.VX, r.VY}]), 15);
    EXPECT_EQ(st.samples, 16u);
    EXPECT_EQ(st.hidden, 1u);
    EXPECT_EQ(st.tested, 15u);
    EXPECT_EQ(calls, 15u);
    EXPECT_EQ(st.iterations, 48u - 2u);  // sum of PX + PY over the 4 x 4 samples but (1, 1)
    // Plotted: the 12 samples with PX + PY in 2 ... 5, less the hidden (1, 1).
    EXPECT_EQ(st.plotted, 11u);
    EXPECT_EQ(bit_count(AHIDE), st.plotted + 1);
    // The last sample tested was (3, 3), count 6, not plotted: COLNEW stayed at the
    // class of (2, 3), count 5, (5 - 2) div 1 and 3 = 3, plus 2.
    EXPECT_EQ(s.COLNEW, 5);
    EXPECT_EQ(s.COLOLD, 5);
    const ViewPos last = VCOORD(3, 3, 3);
    EXPECT_EQ(s.VXOLD, last.VX);
    EXPECT_EQ(s.VYOLD, last.VY);
}

// ---------------------------------------------------------------------------
// The solid block through the whole slice loop

namespace {

constexpr std::int16_t kBplen = 24;
constexpr std::int16_t kBvx0 = 300, bvy0 = 240;

// Every sample reaches ITERMAX.
SweepStats solid_slice(const SliceIn& in, const Canvas& to, SweepState& s, AHIDETYP& AHIDE,
                       const AHIDETYP& snap) {
    return sweep_slice(
        in, s, AHIDE, snap,
        [&in](std::int64_t, std::int64_t, std::int64_t, std::int64_t) { return in.ITERMAX; },
        [&to](std::int16_t x, std::int16_t y, std::int16_t colour) {
            canvas_put(to, x, y, colour);
        });
}

class SolidBlock : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_program();
        PROGINIT();
        once_state.layout = {kBplen, kBvx0, bvy0};
        picture_state.params.ITERMIN = 9;
        picture_state.params.ITERMAX = 11;
        picture_state.params.FILLED = true;
        picture_state.params.COLSTEP = 1;
        picture_state.params.SLICES = std::string(1, '*');
        run_state.PICNUM = 1;
        CLEARDEVICE();
    }
    void TearDown() override { PROGEXIT(); }

    static int pixel(std::int16_t PX, std::int16_t PY, std::int16_t PZ) {
        const ViewPos v = VCOORD(PX, PY, PZ);
        return screen_pixel(v.VX + kBvx0, v.VY + bvy0);
    }
};

}  // namespace

TEST_F(SolidBlock, FacesInTheirBandsAndTheInsideHidden) {
    picture_by(solid_slice);
    const std::int16_t kTop = kBplen - 1, last = kBplen - 1;
    for (std::int16_t PY = 0; PY < kBplen; ++PY) {
        for (std::int16_t PX = 0; PX < kBplen; ++PX) {
            const int want = PX == last ? 11 : (PY == 0 ? 1 : 6);
            EXPECT_EQ(pixel(PX, PY, kTop), want) << "top face " << PX << "," << PY;
        }
    }
    for (std::int16_t PZ = 0; PZ < kTop; ++PZ) {
        for (std::int16_t PX = 0; PX < last; ++PX) {
            EXPECT_EQ(pixel(PX, 0, PZ), 1) << "front face " << PX << "," << PZ;
        }
        for (std::int16_t PY = 0; PY < kBplen; ++PY) {
            EXPECT_EQ(pixel(last, PY, PZ), 11) << "side face " << PY << "," << PZ;
        }
    }

    // Below the top slice only the front and the side face are seen.
    const std::uint64_t n = kBplen;
    const SweepStats& st = sweep_stats();
    EXPECT_EQ(st.samples, n * n * n);
    EXPECT_EQ(st.hidden, (n - 1) * (n - 1) * (n - 1));
    EXPECT_EQ(st.tested, st.samples - st.hidden);
    EXPECT_EQ(st.iterations, st.tested * 11);
    EXPECT_EQ(st.plotted, n * n + (n - 1) * (2 * n - 1));

    // One bit per point, the snapshot equal to the map, and nothing but the
    // points on the screen outside the bottom text row of the time line.
    EXPECT_EQ(bit_count(picture_state.AHIDE), st.plotted);
    EXPECT_EQ(std::memcmp(&picture_state.AHIDE, once_state.AHIDOLDPTR, sizeof(AHIDETYP)), 0);
    std::uint64_t lit = 0;
    for (int y = 0; y < GETMAXY() - 8; ++y) {
        for (int x = 0; x < screen_width(); ++x) {
            lit += screen_pixel(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(lit, st.plotted);
    EXPECT_EQ(run_state.CH, 0);
}
