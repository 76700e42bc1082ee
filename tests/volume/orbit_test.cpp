/*
 * Tests the fixed-point orbit of u -> u^3 - 3 a^2 u + b, in which 4096 stands for 1. The function
 * comes in two forms, orbit, which returns the iteration count, and orbit_seq, which also reports
 * its set-up values and points to an observer. A table of hand-picked inputs pins down exact
 * orbits and range limits. Random inputs, first over the 16-bit range and then along the preset
 * frames, go through check, which compares both forms with a 64-bit model. Set-up comes first in
 * each run, and if it fails no point is reported.
 */
#include "volume/orbit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<std::int32_t, std::int32_t>;

// Records what orbit_seq reports: the set-up values and every point of the
// orbit, the start point first.
struct RecordObservation {
    bool kStarted = false;
    std::int32_t ARAI6 = 0, AR2_AI2 = 0;
    std::vector<Point> u;
    // Called once, after the set-up has passed. A kStarted that is still false therefore means
    // that the set-up failed.
    void start(std::int32_t arai6, std::int32_t ar2ai2, std::int32_t ur, std::int32_t ui) {
        kStarted = true;
        ARAI6 = arai6;
        AR2_AI2 = ar2ai2;
        u.emplace_back(ur, ui);
    }
    void step(std::int32_t ur, std::int32_t ui) { u.emplace_back(ur, ui); }
};

struct OrbitCase {
    const char* name;
    std::int16_t AR, AI, BR, BI;
    // Selects the start point: b when true, -a when false.
    bool from_b;
    std::int16_t ITERMAX;
    // Counts completed iterations. It is 0 both when the set-up fails and when the start point
    // stops the orbit, and ARAI6 tells the two apart.
    std::int16_t ITERATIONS;
    std::optional<std::int32_t> ARAI6, AR2_AI2;  // nullopt: the set-up fails
    std::vector<Point> u;                        // the orbit, start point first
    bool whole;                                  // U is the whole orbit, not a prefix
};

// The alternation of a = 0.5 + 0.5i: start point, then the two points in turn.
std::vector<Point> alternating(int steps) {
    // Here ARAI6 is 6144 and AR2_AI2 is 0. From (-2048, -2048) both squares are 1024 and both
    // factors 1024 - 3 * 1024 = -2048, so the real part becomes (-2048 * -2048 + 6144 * -2048) /
    // 4096 = -2048.
    std::vector<Point> u{{-2048, -2048}};
    for (int k = 1; k <= steps; ++k) {
        u.push_back(k % 2 == 1 ? Point{-2048, 2048} : Point{4096, 4096});
    }
    return u;
}

TEST(Orbit, EdgeCases) {
    const std::vector<OrbitCase> cases = {
        {"a = 0, b = 0 stays at 0", 0, 0, 0, 0, false, 11, 11, 0, 0,
         std::vector<Point>(12, Point{0, 0}), true},
        {"a = 0.5, b = 0.25",
         2048,
         0,
         1024,
         0,
         false,
         11,
         11,
         0,
         1024,
         {{-2048, 0},
          {2048, 0},
          {0, 0},
          {1024, 0},
          {320, 0},
          {785, 0},
          {463, 0},
          {682, 0},
          {531, 0},
          {634, 0},
          {563, 0},
          {612, 0}},
         true},
        {"a = 0.5 + 0.5i alternates", 2048, 2048, 0, 0, false, 11, 11, 6144, 0, alternating(11),
         true},
        {"a = 0.5i creeps toward 0",
         0,
         2048,
         0,
         0,
         false,
         11,
         11,
         0,
         -1024,
         {{0, -2048}, {0, -1024}, {0, -704}, {0, -507}},
         false},
        {"b = 1 escapes at the third test",
         0,
         0,
         4096,
         0,
         false,
         11,
         2,
         0,
         0,
         {{0, 0}, {4096, 0}, {8192, 0}},
         true},
        {"a = -1 escapes after one step",
         -4096,
         0,
         0,
         0,
         false,
         11,
         1,
         0,
         4096,
         {{4096, 0}, {-8192, 0}},
         true},
        {"a = 2: the start point escapes",
         8192,
         0,
         0,
         0,
         false,
         11,
         0,
         0,
         16384,
         {{-8192, 0}},
         true},
        {"picture 7: new real part 35872 does not fit",
         0,
         0,
         7782,
         0,
         true,
         11,
         0,
         0,
         0,
         {{7782, 0}},
         true},
        // -6 sar 12 is -1, and the rounding toward minus infinity carries on
        // into the orbit.
        {"AR = 1, AI = -1: ARAI6 = -1",
         1,
         -1,
         0,
         0,
         false,
         11,
         11,
         -1,
         0,
         {{-1, 1}, {-1, 0}, {0, 0}, {0, 0}},
         false},
        {"AR = 1, AI = 1: ARAI6 = 0", 1, 1, 0, 0, false, 11, 11, 0, 0, {{-1, -1}, {0, 0}}, false},
        {"4729 passes the set-up",
         4729,
         4729,
         0,
         0,
         false,
         11,
         1,
         32758,
         0,
         {{-4729, -4729}, {-25216, 25216}},
         true},
        {"4730 fails the set-up: ARAI6 = 32772",
         4730,
         4730,
         0,
         0,
         false,
         11,
         0,
         std::nullopt,
         std::nullopt,
         {},
         true},
        {"ITERMAX = 0 still runs once", 0, 0, 0, 0, false, 0, 1, 0, 0, {{0, 0}, {0, 0}}, true},
        {"ITERMAX = -1 still runs once", 0, 0, 0, 0, false, -1, 1, 0, 0, {{0, 0}, {0, 0}}, true},
        {"ITERMAX = 1", 2048, 0, 1024, 0, false, 1, 1, 0, 1024, {{-2048, 0}, {2048, 0}}, true},
        {"Re(a^2) does not fit",
         32767,
         0,
         0,
         0,
         false,
         11,
         0,
         std::nullopt,
         std::nullopt,
         {},
         true},
        // 3 Im(a^2) comes from the exact 6 AR AI: 6 * 5462 = 32772 does not
        // fit in 16 bits, and held there it would wrap to -32764 and give
        // -800 instead of 800 (and a first point of (19443, ...)).
        {"6 AR beyond 16 bits, 3 Im(a^2) fits",
         5462,
         100,
         0,
         0,
         false,
         11,
         1,
         800,
         7281,
         {{-5462, -100}, {19404, 1067}},
         true},
        // Exactly 32772 does not fit, where the wrapped factor's -32764 would.
        {"6 AR beyond 16 bits, 3 Im(a^2) does not fit",
         5462,
         4096,
         0,
         0,
         false,
         11,
         0,
         std::nullopt,
         std::nullopt,
         {},
         true},
        // 6 * 8 * 8 = 384 is far outside the range (held in 16 bits, 6 AR
        // would wrap to 0 and let the set-up pass).
        {"a = -8 - 8i", -32768, -32768, 0, 0, false, 11, 0, std::nullopt, std::nullopt, {}, true},
    };
    // Each row runs through both forms, since they must agree on the count whether or not an
    // observer is listening.
    for (const OrbitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordObservation obs;
        EXPECT_EQ(orbit_seq(c.AR, c.AI, c.BR, c.BI, c.from_b, c.ITERMAX, obs), c.ITERATIONS);
        EXPECT_EQ(orbit(c.AR, c.AI, c.BR, c.BI, c.from_b, c.ITERMAX), c.ITERATIONS);
        // This has to stop the test on a mismatch, because the code below dereferences the two
        // optionals whenever the orbit started.
        ASSERT_EQ(obs.kStarted, c.ARAI6.has_value());
        if (!obs.kStarted) {
            continue;
        }
        EXPECT_EQ(obs.ARAI6, *c.ARAI6);
        EXPECT_EQ(obs.AR2_AI2, *c.AR2_AI2);
        // One point per completed iteration after the start point.
        EXPECT_EQ(obs.u.size(), static_cast<std::size_t>(c.ITERATIONS) + 1);
        if (c.whole) {
            EXPECT_EQ(obs.u, c.u);
        } else {
            // Guards the iterator arithmetic in the next statement, which would run past the end
            // of a shorter orbit.
            ASSERT_GE(obs.u.size(), c.u.size());
            EXPECT_EQ(std::vector<Point>(obs.u.begin(), obs.u.begin() + c.u.size()), c.u);
        }
    }
}

// A plain model of the orbit test in 64-bit integers, every range tested
// explicitly, for comparison with the 32-bit fast path.
enum class End { Arai6, Ar2Ai2, Escape, Fr, Ut, Fi, Ui, Limit, Count };

// ITERATIONS, UR and UI describe the last completed point, and end names the test that stopped the
// run. After a failed set-up UR and UI remain 0 and mean nothing.
struct ModelResult {
    std::int64_t ITERATIONS = 0;
    End end = End::Arai6;
    std::int64_t ARAI6 = 0, AR2_AI2 = 0, UR = 0, UI = 0;
};

std::int64_t floor4096(std::int64_t v) {
    // Division in C++ truncates toward zero, so a negative value with a remainder needs one less.
    // For -4097 the quotient is -1 and the remainder -1, which gives -2, while -4096 divides
    // exactly and stays -1.
    std::int64_t q = v / 4096;
    if (v % 4096 != 0 && v < 0) {
        --q;
    }
    return q;
}

bool in16(std::int64_t v) {
    return v >= -32768 && v <= 32767;
}

// The order of the range tests decides which End is reported when several would fail, so it is
// part of the result. Example with a = 2048 and b = 1024: AR2_AI2 is 1024, the start is -2048 and
// its square 1024, fr is 1024 - 3 * 1024 = -2048, and the new real part is 1024 + 1024 = 2048.
ModelResult Model(std::int64_t ar, std::int64_t ai, std::int64_t br, std::int64_t bi, bool fromb,
                  std::int64_t itermax) {
    ModelResult r;
    // ARAI6 is 3 Im(a^2): Im(a^2) is 2 AR AI, and dividing by 4096 brings the product back to
    // scale. The whole product is formed before the single rounding.
    r.ARAI6 = floor4096(6 * ar * ai);
    if (!in16(r.ARAI6)) {
        r.end = End::Arai6;
        return r;
    }
    r.AR2_AI2 = floor4096(ar * ar - ai * ai);
    if (!in16(r.AR2_AI2)) {
        r.end = End::Ar2Ai2;
        return r;
    }
    std::int64_t ur = fromb ? br : -ar;
    std::int64_t ui = fromb ? bi : -ai;
    for (;;) {
        const std::int64_t sr = floor4096(ur * ur);
        const std::int64_t si = floor4096(ui * ui);
        // 16384 is 4 at this scale, so the orbit escapes once |u|^2 reaches 4. The two squares are
        // rounded down separately before they are added, and summing first could give a result
        // larger by one.
        if (sr + si >= 16384) {
            r.end = End::Escape;
            break;
        }
        // The factor of ur in the real part: Re(u^3) gives sr - 3 si, and -3 a^2 u adds -3
        // Re(a^2).
        const std::int64_t fr = sr - 3 * (si + r.AR2_AI2);
        if (!in16(fr)) {
            r.end = End::Fr;
            break;
        }
        const std::int64_t ut = br + floor4096(fr * ur + r.ARAI6 * ui);
        if (!in16(ut)) {
            r.end = End::Ut;
            break;
        }
        // The matching factor of ui has its sign reversed, which is why the product is subtracted
        // from bi below.
        const std::int64_t fi = si - 3 * (sr - r.AR2_AI2);
        if (!in16(fi)) {
            r.end = End::Fi;
            break;
        }
        const std::int64_t ui2 = bi - floor4096(fi * ui + r.ARAI6 * ur);
        if (!in16(ui2)) {
            r.end = End::Ui;
            break;
        }
        // Both parts are replaced together, after the last range test. The imaginary part needs
        // the old ur, and a step that fails half way must leave the last completed point in place.
        ur = ut;
        ui = ui2;
        ++r.ITERATIONS;
        // The limit is tested after the step, so an itermax of 0 or below still runs one
        // iteration.
        if (r.ITERATIONS >= itermax) {
            r.end = End::Limit;
            break;
        }
    }
    r.UR = ur;
    r.UI = ui;
    return r;
}

// Keeps the set-up values and the last point only.
struct LastObservation {
    bool kStarted = false;
    std::int32_t ARAI6 = 0, AR2_AI2 = 0, UR = 0, UI = 0;
    void start(std::int32_t arai6, std::int32_t ar2ai2, std::int32_t ur, std::int32_t ui) {
        kStarted = true;
        ARAI6 = arai6;
        AR2_AI2 = ar2ai2;
        // The start point counts as the last point until a step follows, which matches the model
        // when no iteration completes.
        UR = ur;
        UI = ui;
    }
    void step(std::int32_t ur, std::int32_t ui) {
        UR = ur;
        UI = ui;
    }
};

// Fewer samples where the suite runs unoptimised under the sanitizers.
#ifdef NDEBUG
constexpr int kScale = 4;
#else
constexpr int kScale = 1;
#endif

// Compares one input with the model; returns how the model's test ended.
End check(std::int16_t ar, std::int16_t ai, std::int16_t br, std::int16_t bi, bool fromb,
          std::int16_t itermax, int& failures) {
    const ModelResult m = Model(ar, ai, br, bi, fromb, itermax);
    LastObservation obs;
    const std::int16_t seq = orbit_seq(ar, ai, br, bi, fromb, itermax, obs);
    const std::int16_t fast = orbit(ar, ai, br, bi, fromb, itermax);
    // The set-up values and the last point are compared only if the set-up passed. Otherwise the
    // observer was not started and holds zeros, while the model may hold the value that did not
    // fit.
    const bool setup = m.end != End::Arai6 && m.end != End::Ar2Ai2;
    bool same = fast == m.ITERATIONS && seq == m.ITERATIONS && obs.kStarted == setup;
    if (same && setup) {
        same = obs.ARAI6 == m.ARAI6 && obs.AR2_AI2 == m.AR2_AI2 && obs.UR == m.UR && obs.UI == m.UI;
    }
    // All mismatches are counted, but only the first ten are printed, so that a broken build does
    // not flood the log with up to millions of messages.
    if (!same && ++failures <= 10) {
        ADD_FAILURE() << "AR " << ar << " AI " << ai << " BR " << br << " BI " << bi << " FROMB "
                      << fromb << " ITERMAX " << itermax << ": ORBIT " << fast << ", model "
                      << m.ITERATIONS;
    }
    return m.end;
}

TEST(Orbit, MatchesModelOverTheWhole16BitRange) {
    // The fixed seed makes a run repeatable. The standard fixes the output of mt19937 but not that
    // of the distributions, so another standard library may draw other inputs.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> any16(-32768, 32767);
    // Magnitudes spread evenly over the binary orders, so that orbits that
    // run for many steps are as common as those that overflow at once.
    std::uniform_int_distribution<int> shift(0, 14);
    // The range starts below zero to cover limits that still allow one iteration.
    std::uniform_int_distribution<int> itermax(-2, 60);
    // Shifting by 0 to 14 bits narrows the range step by step: unshifted values span all 16 bits,
    // and a shift of 14 leaves only -2 to 1.
    auto spread = [&] { return static_cast<std::int16_t>(any16(rng) >> shift(rng)); };

    std::array<long, static_cast<int>(End::Count)> ends{};
    int failures = 0;
    const int n = kScale * 1'000'000;
    for (int k = 0; k < n; ++k) {
        const std::int16_t ar = spread(), ai = spread(), br = spread(), bi = spread();
        const bool fromb = (rng() & 1) != 0;
        const End end =
            check(ar, ai, br, bi, fromb, static_cast<std::int16_t>(itermax(rng)), failures);
        ++ends[static_cast<int>(end)];
    }
    EXPECT_EQ(failures, 0);
    // Every way the test can end was taken.
    for (int e = 0; e < static_cast<int>(End::Count); ++e) {
        EXPECT_GT(ends[e], 0) << "end kind " << e;
    }
}

// The fixed-point frame of a preset at PLEN = 238.
struct PresetFrame {
    // Besides labelling failures, the number selects two special rules below: picture 3 ties BI to
    // BR, and picture 7 starts its orbits at b.
    int PICNUM;
    std::int16_t XBEG, YBEG, ZBEG, TBEG, XSTEP, YSTEP, ZSTEP, ITERMAX;
};

TEST(Orbit, MatchesModelAlongThePresetFrames) {
    constexpr int PLEN = 238;
    const std::array<PresetFrame, 7> frames = {{
        {1, -5120, -5120, 5120, 0, 43, 43, -43, 11},
        {2, 5120, 5120, 5120, 5612, -43, -43, -43, 11},
        {3, -5120, -5120, 5120, 0, 43, 43, -43, 11},
        {4, -1024, -4096, 1024, 0, 26, 26, -26, 14},
        {5, 2867, -696, 0, 0, 1, 1, 1, 50},
        {6, 2867, -696, 0, 0, 1, 1, 1, 50},
        {7, -5120, -5120, 5120, 0, 43, 43, -43, 11},
    }};
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> index(0, PLEN - 1);
    int failures = 0;
    for (const PresetFrame& f : frames) {
        SCOPED_TRACE(f.PICNUM);
        // A frame has 238^3, or about 13.5 million, samples, so a random selection stands in for
        // the full sweep.
        for (int k = 0; k < kScale * 150'000; ++k) {
            const int px = index(rng), py = index(rng), pz = index(rng);
            const int ar = f.XBEG + px * f.XSTEP;
            const int ai = f.YBEG + py * f.YSTEP;
            const int br = f.ZBEG + pz * f.ZSTEP;
            const int bi = f.PICNUM == 3 ? 2 * br : f.TBEG;
            // The presets keep 6 AR inside 16 bits.
            ASSERT_LE(6 * (ar < 0 ? -ar : ar), 32767);
            check(static_cast<std::int16_t>(ar), static_cast<std::int16_t>(ai),
                  static_cast<std::int16_t>(br), static_cast<std::int16_t>(bi), f.PICNUM == 7,
                  f.ITERMAX, failures);
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
