// The fast renderer against the reference: the fast slice against
// reference_slice over whole pictures, and the worker pool. The orbit
// kernel against orbit is in orbit_row_test.cpp.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/consts.h"
#include "common/fixed.h"
#include "common/state.h"
#include "common/units.h"
#include "explore/view.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "params/presets.h"
#include "platform/canvas.h"
#include "platform/cores.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "render/fast/orbit.h"
#include "render/fast/pool.h"
#include "render/fast/row_kernels.h"
#include "render/sweep.h"
#include "support/drawing.h"
#include "support/orbit_row_model.h"
#include "support/program.h"
#include "support/program_end.h"
#include "support/sanitized.h"
#include "support/skip.h"
#include "support/watchdog.h"
#include "testing/slice_sweep.h"
#include "volume/orbit.h"

// ---------------------------------------------------------------------------
// Whole pictures

namespace {

struct Size {
    int w, h;
};

// Everything a picture leaves behind.
struct Drawn {
    std::vector<std::uint8_t> screen;
    AHIDETYP AHIDE;
    AHIDETYP snap;
    SweepState sweep_state;
    SweepStats st;
    std::uint8_t CH;
    std::uint64_t draw_ops;  // screen_version steps during the sweep
    int PLEN;                // slices of the cube
};

// How a test draws: the reference sweep, the fast slice one slice at a time,
// or the program's drawing (PICTURE, the wave sweep).
enum class By { Reference, FastSlice, Wave };

// Picture n on a W x H screen, drawn as one pass of the picture cycle by
// sweep on threads threads (a context of its own).
// With stop_after > 0, key is pressed during the poll after that many slices.
// The pictures are the built-in ones, or those of pictures when there are any;
// the orbit tests run in kernel.
Drawn draw(Size s, int n, By sweep, int threads, int stop_after = 0, std::uint8_t key = CR,
           const std::vector<PictureParams>& pictures = {},
           OrbitKernel kernel = OrbitKernel::Fastest) {
    reset_program();
    once_state.pictures = pictures;
    screen_custom(s.w, s.h);
    PROGINIT();
    DrawingContext ctx(on_threads(threads, kernel));
    run_state.PICNUM = static_cast<std::int16_t>(n);
    int polls = 0;
    std::uint64_t before = 0;
    picture_pass([&](const Picture&) {
        if (stop_after > 0) {
            headless_on_poll([&](std::uint64_t now) {
                if (++polls == stop_after) {
                    headless_key(now, key);
                }
            });
        }
        before = screen_version();
        if (sweep == By::Reference) {
            picture_by(reference_slice);
        } else if (sweep == By::FastSlice) {
            picture_by(fast_slice(ctx));
        } else {
            PICTURE(ctx);
        }
    });
    Drawn d;
    d.draw_ops = screen_version() - before;
    headless_on_poll({});
    const std::uint8_t* p = screen_pixels();
    d.screen.assign(p, p + static_cast<std::size_t>(screen_width()) * screen_height());
    d.AHIDE = picture_state.AHIDE;
    d.snap = *once_state.AHIDOLDPTR;
    d.sweep_state = sweep_state;
    d.st = sweep_stats();
    d.CH = run_state.CH;
    d.PLEN = once_state.layout.PLEN;
    PROGEXIT();
    return d;
}

// Processor time of the whole process, all its threads, in seconds.
double process_cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void expect_same(const Drawn& got_row, const Drawn& want_row) {
    EXPECT_TRUE(got_row.screen == want_row.screen) << "the screens differ";
    EXPECT_EQ(std::memcmp(&got_row.AHIDE, &want_row.AHIDE, sizeof(AHIDETYP)), 0) << "AHIDE differs";
    EXPECT_EQ(std::memcmp(&got_row.snap, &want_row.snap, sizeof(AHIDETYP)), 0)
        << "the snapshot differs";
    EXPECT_EQ(got_row.sweep_state.DOTSEQ, want_row.sweep_state.DOTSEQ);
    EXPECT_EQ(got_row.sweep_state.HIDSEQ, want_row.sweep_state.HIDSEQ);
    EXPECT_EQ(got_row.sweep_state.COLNEW, want_row.sweep_state.COLNEW);
    EXPECT_EQ(got_row.sweep_state.COLOLD, want_row.sweep_state.COLOLD);
    EXPECT_EQ(got_row.sweep_state.VXOLD, want_row.sweep_state.VXOLD);
    EXPECT_EQ(got_row.sweep_state.VYOLD, want_row.sweep_state.VYOLD);
    EXPECT_EQ(got_row.sweep_state.PLANE1, want_row.sweep_state.PLANE1);
    EXPECT_EQ(got_row.st.samples, want_row.st.samples);
    EXPECT_EQ(got_row.st.hidden, want_row.st.hidden);
    EXPECT_EQ(got_row.st.tested, want_row.st.tested);
    EXPECT_EQ(got_row.st.iterations, want_row.st.iterations);
    EXPECT_EQ(got_row.st.plotted, want_row.st.plotted);
    EXPECT_EQ(got_row.CH, want_row.CH);
    // The screen changes once a drawn slice, as the reference changes it.
    EXPECT_EQ(got_row.draw_ops, want_row.draw_ops);
}

struct PictureCase {
    Size s;
    int n;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << "picture " << c.n << " at " << c.s.w << " x " << c.s.h;
}

// Every built-in picture at four screen sizes; under the sanitizers a
// representative subset (all pictures at 640 x 350 and 320 x 200, one at
// 1024 x 768).
std::vector<PictureCase> picture_cases() {
    std::vector<PictureCase> cases;
    const std::vector<Size> all = {{640, 480}, {640, 350}, {320, 200}, {1024, 768}};
    const std::vector<Size> subset = {{640, 350}, {320, 200}};
    for (const Size& s : C3_SANITIZED ? subset : all) {
        for (int n = 1; n <= 7; ++n) {
            cases.push_back({s, n});
        }
    }
    if (C3_SANITIZED) {
        cases.push_back({{1024, 768}, 4});
    }
    return cases;
}

class FastPicture : public ::testing::TestWithParam<PictureCase> {};

// Every orbit kernel this processor runs, named.
std::vector<OrbitKernel> forced_kernels() {
    std::vector<OrbitKernel> k;
    for (const OrbitKernel kernel :
         {OrbitKernel::Portable, OrbitKernel::Avx2, OrbitKernel::Wide, OrbitKernel::Pairs}) {
        if (orbit_kernel(kernel) != nullptr) {
            k.push_back(kernel);
        }
    }
    return k;
}

}  // namespace

TEST_P(FastPicture, DrawsWhatTheReferenceDraws) {
    const PictureCase& c = GetParam();
    const Drawn want_row = draw(c.s, c.n, By::Reference, 1);
    ASSERT_GT(want_row.st.plotted, 0u);
    for (const int threads : {1, 2, 0}) {
        SCOPED_TRACE("ONCE.THREADS " + std::to_string(threads));
        expect_same(draw(c.s, c.n, By::FastSlice, threads), want_row);
        SCOPED_TRACE("PICTURE");
        expect_same(draw(c.s, c.n, By::Wave, threads), want_row);
    }
    for (const OrbitKernel kernel : forced_kernels()) {
        SCOPED_TRACE("orbit kernel " + std::to_string(static_cast<int>(kernel)));
        expect_same(draw(c.s, c.n, By::Wave, 0, 0, CR, {}, kernel), want_row);
    }
}

INSTANTIATE_TEST_SUITE_P(SevenPictures, FastPicture, ::testing::ValuesIn(picture_cases()),
                         [](const auto& info) {
                             return "Picture" + std::to_string(info.param.n) + "At" +
                                    std::to_string(info.param.s.w) + "x" +
                                    std::to_string(info.param.s.h);
                         });

// A random picture that a picture file may hold: the begin of each axis and
// the edge drawn in fixed-point units, mostly near 0 where orbits run long,
// and kept only when it stays inside its width at every cube size. At 32
// and 64 bits every value is that of 16 bits less a part of a 16-bit unit.
PictureParams random_picture(std::mt19937& rng, int bits = 16) {
    const auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    for (;;) {
        PictureParams p;
        const bool near = uniform(0, 3) != 0;
        const int len = near ? uniform(200, 8192) : uniform(1, 32767);
        const int reach = near ? 6144 : 32768;
        // v of 16 bits at the picture's width, less a part of a unit.
        const auto at_width = [&](int v) {
            const std::int64_t wide = widen_units(v, 16, bits);
            const std::int64_t unit = widen_units(1, 16, bits);
            return Units{wide - (unit > 1
                                     ? std::uniform_int_distribution<std::int64_t>(0, unit - 1)(rng)
                                     : 0)};
        };
        const auto axis = [&](Units& begin, std::int16_t& dir) {
            dir = uniform(0, 1) == 0 ? -1 : 1;
            // Mostly a cube that starts inside the reach and stays there.
            const int from = dir > 0 ? -reach + 1 : -reach + len + 1;
            const int to = dir > 0 ? reach - len : reach;
            begin = at_width(from < to ? uniform(from, to) : uniform(-reach + 1, reach - 1));
        };
        p.precision = static_cast<std::int16_t>(bits);
        axis(p.XBEG_R, p.XDIR);
        axis(p.YBEG_R, p.YDIR);
        axis(p.ZBEG_R, p.ZDIR);
        p.TBEG_R = at_width(uniform(-reach + 1, reach - 1));
        p.LEN_R = bits == 16 ? Units{len} : at_width(len);
        p.ITERMAX = uniform(0, 4) == 0 ? uniform(1, 300) : uniform(1, 40);
        p.ITERMIN = uniform(0, std::min<int>(p.ITERMAX, 12));
        p.FILLED = uniform(0, 1) == 0;
        p.COLSTEP = static_cast<std::int16_t>(uniform(0, 3) == 0 ? uniform(1, 40) : uniform(1, 4));
        const int plen = uniform(0, 2) == 0 ? 0 : uniform(1, 40);
        const char* const kinds = "*-_ x/";
        for (int i = 0; i < plen; ++i) {
            p.SLICES += kinds[uniform(0, 5)];
        }
        p.im_b_twice_re_b = uniform(0, 3) == 0;
        p.orbit = static_cast<OrbitRule>(uniform(0, 3));
        if (!picture_range_fault(p)) {
            return p;
        }
    }
}

// Random pictures of one's own, at screen sizes with PLEN from 44 to 256
// and at every width (the wider ones on the smaller screens): the fast
// sweep draws what the reference draws, on one thread and on all.
TEST(OwnPictures, FastSweepDrawsWhatTheReferenceDraws) {
    std::mt19937 rng(1717);
    const std::vector<Size> sizes =
        C3_SANITIZED ? std::vector<Size>{{96, 96}, {200, 150}}
                     : std::vector<Size>{{96, 96}, {200, 150}, {320, 200}, {640, 480}, {1024, 768}};
    const int picture_count = C3_SANITIZED ? 8 : 40;
    int drawn = 0;
    for (int k = 0; k < picture_count; ++k) {
        const Size s = sizes[static_cast<std::size_t>(k) % sizes.size()];
        const int bits = s.w > 320 || k % 3 == 0 ? 16 : k % 3 == 1 ? 32 : 64;
        const std::vector<PictureParams> one = {random_picture(rng, bits)};
        SCOPED_TRACE("random picture " + std::to_string(k) + ": " + picture_file_text(one));
        const Drawn want_row = draw(s, 1, By::Reference, 1, 0, CR, one);
        drawn += want_row.st.plotted > 0 ? 1 : 0;
        for (const int threads : {1, 0}) {
            SCOPED_TRACE("PICTURE on ONCE.THREADS " + std::to_string(threads));
            expect_same(draw(s, 1, By::Wave, threads, 0, CR, one), want_row);
        }
        for (const OrbitKernel kernel : forced_kernels()) {
            SCOPED_TRACE("orbit kernel " + std::to_string(static_cast<int>(kernel)));
            expect_same(draw(s, 1, By::Wave, 0, 0, CR, one, kernel), want_row);
        }
    }
    // Most of them show something.
    EXPECT_GT(drawn, picture_count / 2);
}

// Turned cubes, one for each parameter that can be fixed, from pictures 1,
// 2, 5 and 7 (short and long orbits, the orbit from b), one of them at 32
// bits: the fast slice and the wave sweep, on one thread and on all, and
// every orbit kernel, draw what the reference draws: the 16-bit lane
// kernel's builds with a or b stepped along the row.
TEST(TurnedPictures, FastSweepDrawsWhatTheReferenceDraws) {
    // The fixed parameter in the middle of its old range, where the
    // pictures have their bodies, and Im b on an axis across 0.
    struct Turned {
        int preset;
        PictureAxes axes;
        int bits;
        Units PictureParams::*fixed;
        std::int16_t PictureParams::*fixed_dir;
        double im_b;
        std::int16_t im_b_dir;
    };
    const Turned cases[] = {
        {1,
         {Param::ImB, Param::ImA, Param::ReB},
         16,
         &PictureParams::XBEG_R,
         &PictureParams::XDIR,
         -1.25,
         1},
        {2,
         {Param::ReB, Param::ReA, Param::ImB},
         16,
         &PictureParams::YBEG_R,
         &PictureParams::YDIR,
         1.25,
         -1},
        {5,
         {Param::ImA, Param::ImB, Param::ReA},
         32,
         &PictureParams::ZBEG_R,
         &PictureParams::ZDIR,
         0.03,
         -1},
        {7, {Param::ImA, Param::ReB, Param::ReA}, 16, nullptr, nullptr, 0.0, 1},
    };
    const Size s = C3_SANITIZED ? Size{200, 150} : Size{320, 200};
    for (const Turned& c : cases) {
        const PictureParams& from = kPresets[static_cast<std::size_t>(c.preset - 1)];
        PictureParams p = from;
        p.axes = c.axes;
        if (c.fixed != nullptr) {
            p.*c.fixed = {(from.*c.fixed).units + from.*c.fixed_dir * from.LEN_R.units / 2};
        }
        if (fixed_param(c.axes) != Param::ImB) {
            p.TBEG_R = {units_of_real(c.im_b, 16).value()};
            p.im_b_dir = c.im_b_dir;
        }
        p = picture_at_width(p, c.bits);
        ASSERT_EQ(picture_range_fault(p), std::nullopt);
        const std::vector<PictureParams> one = {p};
        SCOPED_TRACE(picture_file_text(one));
        const Drawn want = draw(s, 1, By::Reference, 1, 0, CR, one);
        EXPECT_GT(want.st.plotted, 0u);
        for (const int threads : {1, 0}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            expect_same(draw(s, 1, By::FastSlice, threads, 0, CR, one), want);
            expect_same(draw(s, 1, By::Wave, threads, 0, CR, one), want);
        }
        for (const OrbitKernel kernel : forced_kernels()) {
            SCOPED_TRACE("orbit kernel " + std::to_string(static_cast<int>(kernel)));
            expect_same(draw(s, 1, By::Wave, 0, 0, CR, one, kernel), want);
        }
    }
}

namespace {

// The views the turns reach from v on a cube of PLEN samples a side.
std::vector<PictureParams> turnings_of(const PictureParams& v, std::int16_t PLEN) {
    std::vector<PictureParams> seen = {v};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (const CubeAxis about : {CubeAxis::X, CubeAxis::Y, CubeAxis::Z}) {
            const ViewChange c = turn_view(seen[i], about, +1, PLEN);
            if (c.refused.empty() && std::find(seen.begin(), seen.end(), c.view) == seen.end()) {
                seen.push_back(c.view);
            }
        }
    }
    return seen;
}

}  // namespace

// Each of the 24 turnings of picture 1's cube, as explore's turns make
// them, draws in the wave sweep what the reference sweep draws.
TEST(TurnedPictures, The24TurningsOfPicture1DrawAsTheReference) {
    const Size s = C3_SANITIZED ? Size{120, 100} : Size{320, 200};
    const std::int16_t PLEN =
        screen_layout(static_cast<std::int16_t>(s.w - 1), static_cast<std::int16_t>(s.h - 1)).PLEN;
    const std::vector<PictureParams> all = turnings_of(kPresets[0], PLEN);
    ASSERT_EQ(all.size(), 24u);
    for (const PictureParams& v : all) {
        const std::vector<PictureParams> one = {v};
        SCOPED_TRACE(picture_keys_text(v));
        const Drawn want = draw(s, 1, By::Reference, 1, 0, CR, one);
        EXPECT_GT(want.st.plotted, 0u);
        expect_same(draw(s, 1, By::Wave, 0, 0, CR, one), want);
    }
}

// Every sample of the cube counted, none hidden, through the row kernel:
// a turned cube has the same samples, so each count of the turned cube is
// the count of the sample with the same parameters in the cube before.
// For a quarter turn about z and for a turning that stands the cube on
// another corner (about x, then about y the other way).
TEST(TurnedPictures, CountEverySampleAsTheCubeBefore) {
    constexpr std::int16_t kSide = 40;
    using Point = std::array<std::int64_t, 4>;
    // The count of every sample of v by its parameters.
    const auto counts = [](const PictureParams& v) {
        Layout l;
        l.PLEN = kSide;
        const Picture pic = make_picture(v, l);
        std::map<Point, std::int32_t> by_point;
        const std::uint8_t none[kRowSamplesMax] = {};
        for (const SlicePlan& e : slice_plan(pic)) {
            for (std::int16_t PY = 0; PY < kSide; ++PY) {
                RowSamples r = slice_row(e.in, PY);
                r.skip = none;
                r.keep_min = 0;
                r.keep_max = r.ITERMAX;
                RowCounts out;
                row_counts(r, out);
                for (int k = 0; k < kSide; ++k) {
                    const Point p = {row_value(r, r.AR, k), row_value(r, r.AI, k),
                                     row_value(r, r.BR, k), row_value(r, r.BI, k)};
                    by_point[p] = out.it[k];
                }
            }
        }
        return by_point;
    };
    const PictureParams p5 = kPresets[4];  // long orbits, counts of many values
    const std::map<Point, std::int32_t> want = counts(p5);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(kSide) * kSide * kSide);
    const PictureParams about_z = turn_view(p5, CubeAxis::Z, +1, kSide).view;
    const PictureParams corner =
        turn_view(turn_view(p5, CubeAxis::X, +1, kSide).view, CubeAxis::Y, -1, kSide).view;
    for (const PictureParams& v : {about_z, corner}) {
        ASSERT_NE(v.axes, p5.axes);
        EXPECT_EQ(counts(v), want);
    }
}

// Enter pressed during a slice stops the drawing after it: the fast slice
// leaves what the reference leaves at that moment, early in the picture and
// in the middle (pictures 4 and 6 skip slices, so polls are not slices
// drawn).
TEST(FastPictureStopped, StopsWhereTheReferenceStops) {
    struct StopCase {
        int n;
        int stop_after;
    };
    const StopCase cases[] = {{1, 1}, {1, 3}, {2, 40}, {4, 30}, {5, 100}, {6, 60}, {7, 2}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.n) + ", stopped after poll " +
                     std::to_string(c.stop_after));
        const Drawn want_row = draw({640, 350}, c.n, By::Reference, 1, c.stop_after);
        EXPECT_EQ(want_row.CH, CR);
        EXPECT_LT(want_row.st.samples, 173ull * 173 * 173);
        expect_same(draw({640, 350}, c.n, By::FastSlice, 0, c.stop_after), want_row);
        expect_same(draw({640, 350}, c.n, By::FastSlice, 3, c.stop_after), want_row);
        for (const int threads : {1, 3, 0}) {
            SCOPED_TRACE("PICTURE on ONCE.THREADS " + std::to_string(threads));
            expect_same(draw({640, 350}, c.n, By::Wave, threads, c.stop_after), want_row);
        }
    }
}

// The wave sweep stopped after every single slice of small pictures, on
// one, two and every thread: the slices below, drawn ahead on the other
// threads, leave nothing behind, whichever slice the stop comes after (the
// first, the last, inside and across the look-ahead, a skipped one in
// picture 4). The reference is drawn once a picture, and what it leaves
// after each slice is kept; the stopped drawings run side by side on a few
// threads of this test.
TEST(FastPictureStopped, StopsAfterEverySlice) {
    const Size s = C3_SANITIZED ? Size{160, 100} : Size{320, 200};
    struct AfterSlice {
        std::vector<std::uint8_t> pix;
        AHIDETYP AHIDE;
        SweepState regs;
        SweepStats total;
    };
    for (const int n : {1, 4, 7}) {
        const Picture pic = make_picture(
            preset(n),
            screen_layout(static_cast<std::int16_t>(s.w - 1), static_cast<std::int16_t>(s.h - 1)));
        CanvasImage ref(s.w, s.h);
        auto ref_maps = std::make_unique<SweepBuffers>();
        std::vector<std::unique_ptr<AfterSlice>> after;
        draw_picture_by(reference_slice, pic, ref_maps->on(ref.canvas()),
                        [&](const SliceReport& r) {
                            after.push_back(std::make_unique<AfterSlice>(
                                AfterSlice{ref.pix, *r.AHIDE, ref_maps->regs, r.total}));
                            return SliceNext::Go;
                        });
        const int PLEN = pic.layout.PLEN;
        ASSERT_EQ(after.size(), static_cast<std::size_t>(PLEN));
        ASSERT_GT(PLEN, 2 * 8);  // more slices than are drawn ahead
        std::atomic<int> next{0};
        const auto stop_each = [&] {
            for (int k = next++; k < 3 * PLEN; k = next++) {
                const int stop_after = k / 3 + 1;
                const int threads = std::array{1, 2, 0}[static_cast<std::size_t>(k % 3)];
                SCOPED_TRACE("picture " + std::to_string(n) + ", stopped after slice " +
                             std::to_string(stop_after) + " on " + std::to_string(threads) +
                             " threads");
                CanvasImage image(s.w, s.h);
                auto maps = std::make_unique<SweepBuffers>();
                DrawingContext ctx(on_threads(threads));
                const SweepStats st =
                    draw_picture(pic, maps->on(image.canvas()), ctx, [&](const SliceReport& r) {
                        return r.slices == stop_after ? SliceNext::Stop : SliceNext::Go;
                    });
                const AfterSlice& want = *after[static_cast<std::size_t>(stop_after - 1)];
                EXPECT_TRUE(image.pix == want.pix) << "the pictures differ";
                EXPECT_EQ(std::memcmp(&maps->AHIDE, &want.AHIDE, sizeof(AHIDETYP)), 0);
                EXPECT_EQ(std::memcmp(&maps->snap, &want.AHIDE, sizeof(AHIDETYP)), 0);
                EXPECT_EQ(maps->regs.DOTSEQ, want.regs.DOTSEQ);
                EXPECT_EQ(maps->regs.HIDSEQ, want.regs.HIDSEQ);
                EXPECT_EQ(maps->regs.COLNEW, want.regs.COLNEW);
                EXPECT_EQ(maps->regs.COLOLD, want.regs.COLOLD);
                EXPECT_EQ(maps->regs.VXOLD, want.regs.VXOLD);
                EXPECT_EQ(maps->regs.VYOLD, want.regs.VYOLD);
                EXPECT_EQ(maps->regs.PLANE1, want.regs.PLANE1);
                EXPECT_EQ(st.plotted, want.total.plotted);
                EXPECT_EQ(st.tested, want.total.tested);
                EXPECT_EQ(st.iterations, want.total.iterations);
                EXPECT_EQ(st.hidden, want.total.hidden);
                EXPECT_EQ(st.samples, want.total.samples);
            }
        };
        std::vector<std::thread> side;
        for (int t = 1; t < 4; ++t) {
            side.emplace_back(stop_each);
        }
        stop_each();
        for (std::thread& t : side) {
            t.join();
        }
    }
}

// In the picture cycle, Esc stops the drawing as Enter does; any other key
// only rings the bell and the drawing goes on to the end.
TEST(FastPictureStopped, EscStopsAndOtherKeysRingTheBell) {
    const Size s{320, 200};
    for (const int n : {1, 4}) {
        for (const int stop_after : {1, 20, 21}) {
            SCOPED_TRACE("picture " + std::to_string(n) + ", Esc after poll " +
                         std::to_string(stop_after));
            const Drawn want_row = draw(s, n, By::Reference, 1, stop_after, ESC);
            EXPECT_EQ(want_row.CH, ESC);
            expect_same(draw(s, n, By::Wave, 0, stop_after, ESC), want_row);
        }
        SCOPED_TRACE("another key, picture " + std::to_string(n));
        const Drawn want_row = draw(s, n, By::Reference, 1, 5, 'x');
        EXPECT_EQ(want_row.CH, 0);
        expect_same(draw(s, n, By::Wave, 0, 5, 'x'), want_row);
    }
}

// A back end that ends the program from within the poll, by halt (the
// window closed, or SIGTERM, while a picture is drawn), which unwinds
// through the drawing to the entry point: the other threads are busy with
// the slices below, or asleep while the drawing is paused (Space, then the
// pause's wait for the next key, which ends the program a tenth of a second
// later), and the program still ends, with the code asked for, on every
// core and on more threads than a slice has blocks.
TEST(FastPictureStopped, ProgramEndsFromThePoll) {
    struct EndCase {
        int threads;
        bool paused;
    };
    for (const EndCase c : {EndCase{0, false}, EndCase{0, true}, EndCase{256, true}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads" + (c.paused ? ", paused" : ""));
        EXPECT_EXIT(end_as_program([&] {
                        reset_program();
                        screen_custom(640, 350);
                        PROGINIT();
                        DrawingContext ctx(on_threads(c.threads));
                        run_state.PICNUM = 5;
                        int polls = 0;
                        std::uint64_t woken = 0;  // when the pause's wait ends
                        picture_pass([&](const Picture&) {
                            headless_on_poll([&](std::uint64_t now) {
                                ++polls;
                                if (c.paused && polls == 20) {
                                    headless_key(now, ' ');
                                    headless_key(now + 100, 'x');
                                    woken = now + 100;
                                } else if (c.paused && polls > 20 && now == woken) {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                    halt(3);
                                } else if (!c.paused && polls == 30) {
                                    halt(3);
                                }
                            });
                            PICTURE(ctx);
                        });
                    }),
                    ::testing::ExitedWithCode(3), "");
    }
}

// On every count of threads from 1 to 256, the most the render tool may ask
// for, far more than a slice has blocks (a 320 x 200 screen has 22): every
// thread has a job, the calling one applies the slices, and the drawing
// ends with what one thread draws, screen, maps, registers and counts,
// also when Enter stops it in the middle. The pictures take turns, so that
// each is drawn on counts of every kind.
TEST(FastPictureManyThreads, DrawsWhatOneThreadDrawsOnEveryCount) {
    const Size s{320, 200};
    const std::vector<int> pictures = {1, 4, 5, 7};
    std::vector<Drawn> want, stopped;
    for (const int n : pictures) {
        want.push_back(draw(s, n, By::Wave, 1));
        stopped.push_back(draw(s, n, By::Wave, 1, 30));
        ASSERT_GT(want.back().st.plotted, 0u);
        ASSERT_LT(stopped.back().st.samples, want.back().st.samples);
    }
    const Watchdog watchdog("drawings on 1 to 256 threads", std::chrono::seconds(300));
    // The sanitizers make every thread slow to start: there every count up
    // to 20 and a few beyond.
    std::vector<int> counts;
    for (int threads = 1; threads <= 256; ++threads) {
        if (!C3_SANITIZED || threads <= 20 || threads % 59 == 0 || threads == 256) {
            counts.push_back(threads);
        }
    }
    for (const int threads : counts) {
        const std::size_t p = static_cast<std::size_t>(threads) % pictures.size();
        SCOPED_TRACE("picture " + std::to_string(pictures[p]) + " on " + std::to_string(threads) +
                     " threads");
        expect_same(draw(s, pictures[p], By::Wave, threads), want[p]);
        if (threads % 3 == 0) {
            expect_same(draw(s, pictures[p], By::Wave, threads, 30), stopped[p]);
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

// Paused in the middle of a drawing (Space in the poll after a slice), the
// program waits for the next key, here 0.6 s of real time inside the wait,
// with the drawing's other threads asleep: over the last 0.4 s (the first
// 0.2 s leave the threads time to finish what they were drawing) the whole
// process uses next to no processor time, where a single spinning thread
// would use all of it. So it does in the wait after the drawing. The
// drawing goes on after the pause to what it draws without one.
TEST(FastPicturePaused, UsesNextToNoProcessorTime) {
    constexpr int kPauseAt = 30, kSettleMs = 200, kMeasuredMs = 400;
    constexpr double kPauseSeconds = kMeasuredMs / 1000.0;
    constexpr double kMostCpu = kPauseSeconds / 10;  // a tenth of one core
    const int threads = std::max(4, pool_threads(0));
    const Drawn want = draw({640, 350}, 5, By::Wave, 1);

    reset_program();
    screen_custom(640, 350);
    PROGINIT();
    DrawingContext ctx(on_threads(threads));
    run_state.PICNUM = 5;
    int polls = 0;
    std::uint64_t woken = 0;  // when the pause's wait ends
    double cpu_at_start = 0, paused_cpu = -1;
    headless_on_poll([&](std::uint64_t now) {
        ++polls;
        if (polls == kPauseAt) {
            headless_key(now, ' ');
            headless_key(now + 1000, ' ');
            woken = now + 1000;
        } else if (polls > kPauseAt && now == woken && paused_cpu < 0) {
            // What a window back end's wait for a key does meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            cpu_at_start = process_cpu_seconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(kMeasuredMs));
            paused_cpu = process_cpu_seconds() - cpu_at_start;
        }
    });
    picture_pass(ctx);
    headless_on_poll({});
    ASSERT_GE(paused_cpu, 0) << "the drawing was not paused";
    EXPECT_LT(paused_cpu, kMostCpu)
        << "processor seconds in " << kPauseSeconds << " s of a pause on " << threads << " threads";
    // The screen too, but for the time line, which counts the pause.
    const std::uint8_t* p = screen_pixels();
    const auto above_time_line = static_cast<std::size_t>(640 * (GETMAXY() - 8));
    EXPECT_TRUE(
        std::vector<std::uint8_t>(p, p + above_time_line) ==
        std::vector<std::uint8_t>(want.screen.begin(), want.screen.begin() + above_time_line));
    EXPECT_EQ(std::memcmp(&picture_state.AHIDE, &want.AHIDE, sizeof(AHIDETYP)), 0);
    EXPECT_EQ(sweep_stats().plotted, want.st.plotted);

    const double cpu_after_drawing = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kPauseSeconds * 1000)));
    EXPECT_LT(process_cpu_seconds() - cpu_after_drawing, kMostCpu)
        << "processor seconds in " << kPauseSeconds << " s of waiting after the drawing";
    PROGEXIT();
}

// The program's own drawing, PICTURE, gives what the reference gives.
TEST(FastPictureStopped, PictureDrawsWhatTheReferenceDraws) {
    const Drawn want_row = draw({320, 200}, 3, By::Reference, 1);
    reset_program();
    screen_custom(320, 200);
    PROGINIT();
    run_state.PICNUM = 3;
    DrawingContext ctx;
    picture_pass(ctx);
    const std::uint8_t* p = screen_pixels();
    EXPECT_TRUE(std::vector<std::uint8_t>(p, p + 320 * 200) == want_row.screen);
    EXPECT_EQ(std::memcmp(&picture_state.AHIDE, &want_row.AHIDE, sizeof(AHIDETYP)), 0);
    PROGEXIT();
}

// ---------------------------------------------------------------------------
// The worker pool

TEST(PoolRun, RunsEveryJobOnce) {
    std::mt19937 rng(7);
    WorkerPool pool;
    const int hw = static_cast<int>(std::thread::hardware_concurrency());
    // Thread counts below, at and above the number of cores, and counts of
    // jobs from nothing to more than there are threads, call after call.
    for (int round = 0; round < 2000; ++round) {
        const int threads = 1 + static_cast<int>(rng() % static_cast<unsigned>(hw + 4));
        const int n = static_cast<int>(rng() % 300);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n));
        std::vector<int> by(static_cast<std::size_t>(n), -1);
        pool.run(threads, n, [&](int i, int w) {
            runs[static_cast<std::size_t>(i)].fetch_add(1, std::memory_order_relaxed);
            by[static_cast<std::size_t>(i)] = w;
        });
        // Every job has returned, and its writes are seen, when run returns.
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(std::memory_order_relaxed), 1)
                << "job " << i << " of " << n << " on " << threads << " threads";
            ASSERT_GE(by[static_cast<std::size_t>(i)], 0);
            ASSERT_LT(by[static_cast<std::size_t>(i)], threads);
        }
    }
}

TEST(PoolRun, UsesTheThreadsAskedFor) {
    // With as many jobs as threads, each waiting until all have started, the
    // jobs can only finish when they run side by side, each on its own
    // thread.
    WorkerPool pool;
    for (const int threads : {2, 4}) {
        std::atomic<int> started{0};
        std::vector<std::atomic<int>> on(static_cast<std::size_t>(threads));
        pool.run(threads, threads, [&](int, int w) {
            on[static_cast<std::size_t>(w)].fetch_add(1);
            started.fetch_add(1);
            while (started.load() < threads) {
                std::this_thread::yield();
            }
        });
        EXPECT_EQ(started.load(), threads);
        for (const std::atomic<int>& n : on) {
            EXPECT_EQ(n.load(), 1);
        }
    }
}

// run_each on thread counts below, at and far above the number of cores
// (up to the most the render tool may ask for; at 128 and 200 run hands
// out its jobs two and three at a time): every job
// once, each on a thread of its own, job 0 on the calling thread, and all at
// the same time (each waits until all have started); call after call, with
// run calls in between, which still run every job once.
TEST(PoolEach, RunsEveryJobOnAThreadOfItsOwnAllAtOnce) {
    const int cores = pool_threads(0);
    WorkerPool pool;
    for (const int threads : {1, 2, cores, 128, 200, 256, 3, 129}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Watchdog watchdog("a call of run_each", std::chrono::seconds(120));
        for (int call = 0; call < 3; ++call) {
            std::atomic<int> started{0};
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(threads));
            std::vector<std::thread::id> on(static_cast<std::size_t>(threads));
            pool.run_each(threads, [&](int w) {
                runs[static_cast<std::size_t>(w)].fetch_add(1);
                on[static_cast<std::size_t>(w)] = std::this_thread::get_id();
                started.fetch_add(1);
                while (started.load() < threads) {
                    std::this_thread::yield();
                }
            });
            for (const std::atomic<int>& n : runs) {
                ASSERT_EQ(n.load(), 1);
            }
            EXPECT_EQ(on[0], std::this_thread::get_id());
            EXPECT_EQ(std::set<std::thread::id>(on.begin(), on.end()).size(),
                      static_cast<std::size_t>(threads));

            const int job_count = 300;
            std::vector<std::atomic<int>> jobs(job_count);
            pool.run(threads, job_count,
                     [&](int i, int) { jobs[static_cast<std::size_t>(i)].fetch_add(1); });
            for (const std::atomic<int>& n : jobs) {
                ASSERT_EQ(n.load(), 1);
            }
        }
    }
}

TEST(PoolRun, KeepsEveryThreadToACoreOfItsOwn) {
    const std::vector<int> cores = usable_cores();
    if (cores.size() < 3) {
        C3_SKIP("needs three cores");
    }
    const int threads = static_cast<int>(cores.size());
    // The pool takes the cores it may use from the thread that first calls
    // it.
    WorkerPool pool;
    pool.run(threads, threads, [](int, int) {});
    // Called from the first core (left to the caller), from a worker's core,
    // and from that worker's core again: the worker moves off it, and back
    // when the caller is elsewhere.
    for (const int c : {cores[0], cores[1], cores[1], cores.back(), cores[0]}) {
        ASSERT_TRUE(keep_to_cores({c}));
        std::atomic<int> started{0};
        std::vector<int> on(static_cast<std::size_t>(threads), -1);
        pool.run(threads, threads, [&](int, int w) {
            on[static_cast<std::size_t>(w)] = sched_getcpu();
            started.fetch_add(1);
            while (started.load() < threads) {
                std::this_thread::yield();
            }
        });
        ASSERT_TRUE(keep_to_cores(cores));
        EXPECT_EQ(on[0], c);
        std::vector<int> sorted = on;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, cores) << "caller on core " << c;
    }
}

// A job of run_each that lets go of its core may then run on any core the
// process may use; the next call keeps its thread to its core again.
TEST(PoolEach, AJobLetsGoOfItsCoreForThatCallAlone) {
    const std::vector<int> cores = usable_cores();
    if (cores.size() < 3) {
        C3_SKIP("needs three cores");
    }
    const auto allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        return CPU_COUNT(&set);
    };
    WorkerPool pool;
    const int threads = 3;
    for (const bool let_go : {true, false}) {
        std::vector<int> before(threads, 0), after(threads, 0);
        pool.run_each(threads, [&](int w) {
            before[static_cast<std::size_t>(w)] = allowed();
            if (let_go) {
                pool.let_go_of_core(w);
            }
            after[static_cast<std::size_t>(w)] = allowed();
        });
        for (int w = 1; w < threads; ++w) {
            SCOPED_TRACE("job " + std::to_string(w) + (let_go ? ", let go" : ", the call after"));
            EXPECT_EQ(before[static_cast<std::size_t>(w)], 1);
            EXPECT_EQ(after[static_cast<std::size_t>(w)],
                      let_go ? static_cast<int>(cores.size()) : 1);
        }
    }
}

TEST(PoolThreads, ZeroMeansEveryCoreTheProcessMayUse) {
    const std::vector<int> cores = usable_cores();
    ASSERT_FALSE(cores.empty());
    EXPECT_EQ(pool_threads(0), static_cast<int>(cores.size()));
    EXPECT_EQ(pool_threads(1), 1);
    EXPECT_EQ(pool_threads(7), 7);
    if (cores.size() < 2) {
        return;
    }
    // Held to one of its cores (as under taskset), this thread counts one.
    ASSERT_TRUE(keep_to_cores({cores[0]}));
    const int held = pool_threads(0);
    ASSERT_TRUE(keep_to_cores(cores));
    EXPECT_EQ(held, 1);
}
