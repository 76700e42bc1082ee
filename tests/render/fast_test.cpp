// The fast renderer against the reference: the orbit kernel against ORBIT,
// the fast slice against REFSLICE over whole pictures, and the worker pool.
#include "render/fast.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/proginit.h"
#include "common/consts.h"
#include "common/fixed.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "render/fast_orbit.h"
#include "render/fast_pool.h"
#include "render/orbit.h"
#include "render/sweep.h"

// Under the sanitizers everything runs many times slower: the whole-picture
// comparisons then take a representative subset (all pictures at 640 x 350
// and 320 x 200, one at 1024 x 768) and the orbit kernel fewer random rows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define C3SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define C3SANITIZED 1
#endif
#endif
#ifndef C3SANITIZED
#define C3SANITIZED 0
#endif

namespace {

// ---------------------------------------------------------------------------
// The orbit kernel

using ROWFN = void (*)(const ORBITROWINTYP&, ORBITROWOUTTYP&);

struct KERNELTYP {
    const char* NAME;
    ROWFN FN;
};

// The builds this processor can run.
std::vector<KERNELTYP> KERNELS() {
    std::vector<KERNELTYP> k = {{"portable", ORBITROWPORTABLE}, {"dispatched", ORBITROW}};
    if (ORBITAVX2OK()) {
        k.push_back({"avx2", ORBITROWAVX2});
    }
    return k;
}

// What ORBITROW must hand back for row IN, from ORBIT sample by sample.
ORBITROWOUTTYP EXPECTED(const ORBITROWINTYP& IN) {
    ORBITROWOUTTYP E;
    for (int k = 0; k < IN.N; ++k) {
        if (IN.SKIP[k] != 0) {
            continue;
        }
        const std::int16_t AR = NARROW16(IN.XBEG + k * std::int32_t{IN.XSTEP});
        const std::int16_t IT = ORBIT(AR, IN.AI, IN.BR, IN.BI, IN.FROMB, IN.ITERMAX);
        ++E.TESTED;
        E.ITERSUM += static_cast<std::uint64_t>(IT);
        if (IT >= IN.KEEPMIN && IT <= IN.KEEPMAX) {
            E.KEPT[k / 64] |= std::uint64_t{1} << (k % 64);
            E.IT[k] = IT;
        }
    }
    return E;
}

// Compares everything that is defined; true when equal, with the first
// difference reported.
::testing::AssertionResult SAMEROW(const ORBITROWINTYP& IN, const ORBITROWOUTTYP& GOT,
                                   const ORBITROWOUTTYP& WANT) {
    const auto where = [&] {
        return " (N " + std::to_string(IN.N) + ", XBEG " + std::to_string(IN.XBEG) + ", XSTEP " +
               std::to_string(IN.XSTEP) + ", AI " + std::to_string(IN.AI) + ", BR " +
               std::to_string(IN.BR) + ", BI " + std::to_string(IN.BI) + ", FROMB " +
               std::to_string(IN.FROMB) + ", ITERMAX " + std::to_string(IN.ITERMAX) + ")";
    };
    if (GOT.TESTED != WANT.TESTED || GOT.ITERSUM != WANT.ITERSUM) {
        return ::testing::AssertionFailure()
               << "tested " << GOT.TESTED << " sum " << GOT.ITERSUM << ", want " << WANT.TESTED
               << " and " << WANT.ITERSUM << where();
    }
    for (int k = 0; k < ORBITROWMAX; ++k) {
        const bool got = (GOT.KEPT[k / 64] >> (k % 64) & 1) != 0;
        const bool want = (WANT.KEPT[k / 64] >> (k % 64) & 1) != 0;
        if (got != want || (want && GOT.IT[k] != WANT.IT[k])) {
            return ::testing::AssertionFailure()
                   << "sample " << k << ": kept " << got << " count " << GOT.IT[k] << ", want "
                   << want << " and " << WANT.IT[k] << where();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Random rows over the whole 16-bit range of every input, with random
// hidden samples and every count handed back: a few million samples.
TEST(ORBITROW, EqualsOrbitForRandomRows) {
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<int> any16(FIXMIN, FIXMAX);
    std::vector<std::uint8_t> SKIP(ORBITROWMAX);
    const int ROWS = C3SANITIZED ? 2000 : 20000;
    for (const KERNELTYP& K : KERNELS()) {
        SCOPED_TRACE(K.NAME);
        for (int r = 0; r < ROWS; ++r) {
            ORBITROWINTYP IN;
            IN.N = static_cast<int>(rng() % (ORBITROWMAX + 1));
            IN.XBEG = NARROW16(any16(rng));
            // Small steps walk along a, large ones jump around the range.
            IN.XSTEP = NARROW16(any16(rng) >> (r % 12));
            // A quarter of the rows near 0, where orbits run long.
            const int shrink = r % 4 == 0 ? 3 : 0;
            IN.AI = NARROW16(any16(rng) >> shrink);
            IN.BR = NARROW16(any16(rng) >> shrink);
            IN.BI = NARROW16(any16(rng) >> shrink);
            IN.FROMB = (r & 1) != 0;
            IN.ITERMAX = r % 7 == 0 ? NARROW16(any16(rng) % 64) : NARROW16(11 + r % 40);
            for (std::uint8_t& s : SKIP) {
                s = rng() % 4 == 0 ? 1 : 0;
            }
            IN.SKIP = SKIP.data();
            IN.KEEPMIN = NARROW16(FIXMIN);
            IN.KEEPMAX = NARROW16(FIXMAX);
            ORBITROWOUTTYP GOT;
            K.FN(IN, GOT);
            ASSERT_TRUE(SAMEROW(IN, GOT, EXPECTED(IN)));
        }
    }
}

// Along the frames of the seven presets (every row of every seventh slice,
// both PLEN of the sizes that matter most), handing back only the counts that
// the picture plots, as the renderer asks.
TEST(ORBITROW, EqualsOrbitAlongThePresetFrames) {
    std::vector<std::uint8_t> SKIP(ORBITROWMAX, 0);
    for (const std::int16_t PLEN : {std::int16_t{238}, std::int16_t{256}}) {
        for (int n = 1; n <= 7; ++n) {
            PARAMTYP P = PRESET(n);
            const FRAMETYP F = FRAMEOF(P, PLEN);
            for (int PZ = PLEN - 1; PZ >= 0; PZ -= C3SANITIZED ? 37 : 7) {
                const std::int16_t BR = NARROW16(F.ZBEG + PZ * std::int32_t{F.ZSTEP});
                for (int PY = 0; PY < PLEN; PY += C3SANITIZED ? 5 : 1) {
                    ORBITROWINTYP IN;
                    IN.N = PLEN;
                    IN.XBEG = F.XBEG;
                    IN.XSTEP = F.XSTEP;
                    IN.AI = NARROW16(F.YBEG + PY * std::int32_t{F.YSTEP});
                    IN.BR = BR;
                    IN.BI = n == 3 ? ADD16(BR, BR) : F.TBEG;
                    IN.FROMB = n == 7;
                    IN.ITERMAX = P.ITERMAX;
                    IN.SKIP = SKIP.data();
                    IN.KEEPMIN = P.ITERMIN;
                    IN.KEEPMAX = P.FILLED ? NARROW16(FIXMAX) : NARROW16(P.ITERMAX - 1);
                    const ORBITROWOUTTYP WANT = EXPECTED(IN);
                    for (const KERNELTYP& K : KERNELS()) {
                        ORBITROWOUTTYP GOT;
                        K.FN(IN, GOT);
                        ASSERT_TRUE(SAMEROW(IN, GOT, WANT))
                            << K.NAME << ", picture " << n << ", PLEN " << PLEN << ", slice " << PZ
                            << ", row " << PY;
                    }
                }
            }
        }
    }
}

// The edges of a row: no samples, one, a whole row, everything hidden, the
// limit below 1 (one iteration all the same), a start point that escapes at
// once, counts that are kept only in a narrow band, and rows whose lanes
// all go on pass after pass, before or after lanes that end at once.
TEST(ORBITROW, EdgeRows) {
    struct EDGECASE {
        const char* WHAT;
        int N;
        std::int16_t XBEG, XSTEP, AI, BR, BI;
        bool FROMB;
        std::int16_t ITERMAX;
        int SKIPEVERY;  // 0: none hidden, 1: all hidden, k: every k-th
        std::int16_t KEEPMIN, KEEPMAX;
    };
    const EDGECASE cases[] = {
        {"no samples", 0, 0, 1, 0, 0, 0, false, 11, 0, FIXMIN, FIXMAX},
        {"one sample at a = b = 0", 1, 0, 0, 0, 0, 0, false, 11, 0, FIXMIN, FIXMAX},
        {"a whole row through 0", 256, -512, 4, 0, 0, 0, false, 50, 0, FIXMIN, FIXMAX},
        {"every sample hidden", 256, -512, 4, 0, 0, 0, false, 50, 1, FIXMIN, FIXMAX},
        {"every third hidden", 255, -5120, 41, 100, 200, 0, false, 14, 3, FIXMIN, FIXMAX},
        {"ITERMAX 0 runs once", 64, -64, 2, 0, 0, 0, false, 0, 0, FIXMIN, FIXMAX},
        {"ITERMAX negative runs once", 64, -64, 2, 0, 0, 0, false, -5, 0, FIXMIN, FIXMAX},
        {"ITERMAX 1", 64, -4096, 128, 0, 1024, 0, false, 1, 0, FIXMIN, FIXMAX},
        {"start point escapes", 40, 8192, 1, 0, 0, 0, false, 11, 0, FIXMIN, FIXMAX},
        {"6 AR wraps, set-up fails", 100, 5400, 3, 4729, 0, 0, false, 11, 0, FIXMIN, FIXMAX},
        {"picture 7 from b, new point too big", 33, 0, 0, 0, 7782, 0, true, 11, 0, FIXMIN, FIXMAX},
        {"only counts 5 to 7 kept", 256, -6000, 47, -300, 1500, 0, false, 14, 0, 5, 7},
        {"only the limit kept", 256, -2048, 16, 0, 0, 0, false, 50, 5, 50, 50},
        {"nothing kept", 256, -2048, 16, 0, 0, 0, false, 50, 0, 1, 0},
        {"every lane runs to the limit", 256, 0, 0, 0, 0, 0, false, 50, 0, FIXMIN, FIXMAX},
        {"ends at once, then runs to the limit", 256, 12288, -48, 0, 0, 0, false, 50, 0, FIXMIN,
         FIXMAX},
        {"runs to the limit, then ends at once", 253, 48, 48, 0, 0, 0, false, 50, 7, FIXMIN,
         FIXMAX},
    };
    std::vector<std::uint8_t> SKIP(ORBITROWMAX);
    for (const EDGECASE& c : cases) {
        for (int k = 0; k < ORBITROWMAX; ++k) {
            SKIP[static_cast<std::size_t>(k)] =
                c.SKIPEVERY == 1 || (c.SKIPEVERY > 1 && k % c.SKIPEVERY == 0) ? 1 : 0;
        }
        ORBITROWINTYP IN;
        IN.N = c.N;
        IN.XBEG = c.XBEG;
        IN.XSTEP = c.XSTEP;
        IN.AI = c.AI;
        IN.BR = c.BR;
        IN.BI = c.BI;
        IN.FROMB = c.FROMB;
        IN.ITERMAX = c.ITERMAX;
        IN.SKIP = SKIP.data();
        IN.KEEPMIN = c.KEEPMIN;
        IN.KEEPMAX = c.KEEPMAX;
        const ORBITROWOUTTYP WANT = EXPECTED(IN);
        for (const KERNELTYP& K : KERNELS()) {
            ORBITROWOUTTYP GOT;
            // Garbage in what ORBITROW must overwrite.
            std::memset(GOT.KEPT, 0xA5, sizeof GOT.KEPT);
            K.FN(IN, GOT);
            EXPECT_TRUE(SAMEROW(IN, GOT, WANT)) << c.WHAT << ", " << K.NAME;
        }
    }
}

// ---------------------------------------------------------------------------
// Whole pictures

namespace {

struct SIZETYP {
    int W, H;
};

// Everything a picture leaves behind.
struct DRAWNTYP {
    std::vector<std::uint8_t> SCREEN;
    AHIDETYP AHIDE;
    AHIDETYP SNAP;
    SWEEPTYP SWEEP;
    SWEEPSTATSTYP ST;
    std::uint8_t CH;
    std::uint64_t DRAWOPS;  // SCRVERSION steps during the sweep
    int PLEN;               // slices of the cube
};

// Picture n on a W x H screen, drawn as one pass of the picture cycle with
// SLICE on THREADS threads (ONCE.THREADS), or by PICTURE when SLICE is null.
// With STOPAFTER > 0, KEY is pressed during the poll after that many slices.
DRAWNTYP DRAW(SIZETYP S, int n, SLICEFN SLICE, int THREADS, int STOPAFTER = 0,
              std::uint8_t KEY = CR) {
    HLRESET();
    SCRCUSTOM(S.W, S.H);
    PROGINIT();
    ONCE.THREADS = THREADS;
    RUN.PICNUM = static_cast<std::int16_t>(n);
    CLEARDEVICE();
    GETPARAMS();
    AXISDRAW();
    int polls = 0;
    if (STOPAFTER > 0) {
        HLONPOLL([&](std::uint64_t now) {
            if (++polls == STOPAFTER) {
                HLKEY(now, KEY);
            }
        });
    }
    const std::uint64_t before = SCRVERSION();
    if (SLICE != nullptr) {
        PICTUREBY(SLICE);
    } else {
        PICTURE();
    }
    DRAWNTYP D;
    D.DRAWOPS = SCRVERSION() - before;
    HLONPOLL({});
    const std::uint8_t* p = SCRPIXELS();
    D.SCREEN.assign(p, p + static_cast<std::size_t>(SCRWIDTH()) * SCRHEIGHT());
    D.AHIDE = PIC.AHIDE;
    D.SNAP = *ONCE.AHIDOLDPTR;
    D.SWEEP = SWEEP;
    D.ST = SWEEPSTATS();
    D.CH = RUN.CH;
    D.PLEN = ONCE.LAYOUT.PLEN;
    PROGEXIT();
    return D;
}

void EXPECTSAME(const DRAWNTYP& GOT, const DRAWNTYP& WANT) {
    EXPECT_TRUE(GOT.SCREEN == WANT.SCREEN) << "the screens differ";
    EXPECT_EQ(std::memcmp(&GOT.AHIDE, &WANT.AHIDE, sizeof(AHIDETYP)), 0) << "AHIDE differs";
    EXPECT_EQ(std::memcmp(&GOT.SNAP, &WANT.SNAP, sizeof(AHIDETYP)), 0) << "the snapshot differs";
    EXPECT_EQ(GOT.SWEEP.DOTSEQ, WANT.SWEEP.DOTSEQ);
    EXPECT_EQ(GOT.SWEEP.HIDSEQ, WANT.SWEEP.HIDSEQ);
    EXPECT_EQ(GOT.SWEEP.COLNEW, WANT.SWEEP.COLNEW);
    EXPECT_EQ(GOT.SWEEP.COLOLD, WANT.SWEEP.COLOLD);
    EXPECT_EQ(GOT.SWEEP.VXOLD, WANT.SWEEP.VXOLD);
    EXPECT_EQ(GOT.SWEEP.VYOLD, WANT.SWEEP.VYOLD);
    EXPECT_EQ(GOT.SWEEP.PLANE1, WANT.SWEEP.PLANE1);
    EXPECT_EQ(GOT.ST.samples, WANT.ST.samples);
    EXPECT_EQ(GOT.ST.hidden, WANT.ST.hidden);
    EXPECT_EQ(GOT.ST.tested, WANT.ST.tested);
    EXPECT_EQ(GOT.ST.iterations, WANT.ST.iterations);
    EXPECT_EQ(GOT.ST.plotted, WANT.ST.plotted);
    EXPECT_EQ(GOT.CH, WANT.CH);
    // Every point is plotted once, as the reference plots it.
    EXPECT_EQ(GOT.DRAWOPS, WANT.DRAWOPS);
}

struct PICCASE {
    SIZETYP S;
    int N;
};

void PrintTo(const PICCASE& c, std::ostream* os) {
    *os << "picture " << c.N << " at " << c.S.W << " x " << c.S.H;
}

std::vector<PICCASE> PICCASES() {
    std::vector<PICCASE> cases;
    const std::vector<SIZETYP> all = {{640, 480}, {640, 350}, {320, 200}, {1024, 768}};
    const std::vector<SIZETYP> subset = {{640, 350}, {320, 200}};
    for (const SIZETYP& S : C3SANITIZED ? subset : all) {
        for (int n = 1; n <= 7; ++n) {
            cases.push_back({S, n});
        }
    }
    if (C3SANITIZED) {
        cases.push_back({{1024, 768}, 4});
    }
    return cases;
}

class FastPicture : public ::testing::TestWithParam<PICCASE> {};

}  // namespace

TEST_P(FastPicture, DrawsWhatTheReferenceDraws) {
    const PICCASE& c = GetParam();
    const DRAWNTYP WANT = DRAW(c.S, c.N, REFSLICE, 1);
    ASSERT_GT(WANT.ST.plotted, 0u);
    for (const int THREADS : {1, 2, 0}) {
        SCOPED_TRACE("ONCE.THREADS " + std::to_string(THREADS));
        EXPECTSAME(DRAW(c.S, c.N, FASTSLICE, THREADS), WANT);
        SCOPED_TRACE("PICTURE");
        EXPECTSAME(DRAW(c.S, c.N, nullptr, THREADS), WANT);
    }
}

INSTANTIATE_TEST_SUITE_P(SevenPictures, FastPicture, ::testing::ValuesIn(PICCASES()),
                         [](const auto& info) {
                             return "Picture" + std::to_string(info.param.N) + "At" +
                                    std::to_string(info.param.S.W) + "x" +
                                    std::to_string(info.param.S.H);
                         });

// Enter pressed during a slice stops the drawing after it: the fast slice
// leaves what the reference leaves at that moment, early in the picture and
// in the middle (pictures 4 and 6 skip slices, so polls are not slices
// drawn).
TEST(FastPictureStopped, StopsWhereTheReferenceStops) {
    struct STOPCASE {
        int N;
        int STOPAFTER;
    };
    const STOPCASE cases[] = {{1, 1}, {1, 3}, {2, 40}, {4, 30}, {5, 100}, {6, 60}, {7, 2}};
    for (const STOPCASE& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.N) + ", stopped after poll " +
                     std::to_string(c.STOPAFTER));
        const DRAWNTYP WANT = DRAW({640, 350}, c.N, REFSLICE, 1, c.STOPAFTER);
        EXPECT_EQ(WANT.CH, CR);
        EXPECT_LT(WANT.ST.samples, 173ull * 173 * 173);
        EXPECTSAME(DRAW({640, 350}, c.N, FASTSLICE, 0, c.STOPAFTER), WANT);
        EXPECTSAME(DRAW({640, 350}, c.N, FASTSLICE, 3, c.STOPAFTER), WANT);
        for (const int THREADS : {1, 3, 0}) {
            SCOPED_TRACE("PICTURE on ONCE.THREADS " + std::to_string(THREADS));
            EXPECTSAME(DRAW({640, 350}, c.N, nullptr, THREADS, c.STOPAFTER), WANT);
        }
    }
}

// PICTURE stopped after every single slice of small pictures: the slices
// below, drawn ahead on the other threads, leave nothing behind, whichever
// slice the stop comes after (the first, the last, inside and across the
// look-ahead, a skipped one in picture 4). Esc stops as Enter does; any other
// key only rings the bell and the drawing goes on to the end.
TEST(FastPictureStopped, StopsAfterEverySlice) {
    const SIZETYP S = C3SANITIZED ? SIZETYP{160, 100} : SIZETYP{320, 200};
    for (const int n : {1, 4, 7}) {
        const DRAWNTYP FULL = DRAW(S, n, REFSLICE, 1);
        ASSERT_GT(FULL.PLEN, 2 * 8);  // more slices than are drawn ahead
        for (int STOPAFTER = 1; STOPAFTER <= FULL.PLEN; ++STOPAFTER) {
            SCOPED_TRACE("picture " + std::to_string(n) + ", stopped after poll " +
                         std::to_string(STOPAFTER));
            const std::uint8_t KEY = STOPAFTER % 3 == 0 ? ESC : CR;
            const DRAWNTYP WANT = DRAW(S, n, REFSLICE, 1, STOPAFTER, KEY);
            for (const int THREADS : {1, 2, 0}) {
                SCOPED_TRACE("ONCE.THREADS " + std::to_string(THREADS));
                EXPECTSAME(DRAW(S, n, nullptr, THREADS, STOPAFTER, KEY), WANT);
            }
        }
        SCOPED_TRACE("another key, picture " + std::to_string(n));
        const DRAWNTYP WANT = DRAW(S, n, REFSLICE, 1, 5, 'x');
        EXPECTSAME(DRAW(S, n, nullptr, 0, 5, 'x'), WANT);
    }
}

// A back end that ends the program with exit() from within the poll (the
// window closed while a picture is drawn): the other threads are busy with
// the slices below, and the program still ends, with the code asked for.
TEST(FastPictureStopped, ProgramEndsFromThePoll) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HLRESET();
            SCRCUSTOM(640, 350);
            PROGINIT();
            ONCE.THREADS = 0;
            RUN.PICNUM = 5;
            CLEARDEVICE();
            GETPARAMS();
            AXISDRAW();
            int polls = 0;
            HLONPOLL([&](std::uint64_t) {
                if (++polls == 20) {
                    HALT(3);
                }
            });
            PICTURE();
        },
        ::testing::ExitedWithCode(3), "");
}

// The program's own drawing, PICTURE, gives what the reference gives.
TEST(FastPictureStopped, PictureDrawsWhatTheReferenceDraws) {
    const DRAWNTYP WANT = DRAW({320, 200}, 3, REFSLICE, 1);
    HLRESET();
    SCRCUSTOM(320, 200);
    PROGINIT();
    RUN.PICNUM = 3;
    CLEARDEVICE();
    GETPARAMS();
    AXISDRAW();
    PICTURE();
    const std::uint8_t* p = SCRPIXELS();
    EXPECT_TRUE(std::vector<std::uint8_t>(p, p + 320 * 200) == WANT.SCREEN);
    EXPECT_EQ(std::memcmp(&PIC.AHIDE, &WANT.AHIDE, sizeof(AHIDETYP)), 0);
    PROGEXIT();
}

// ---------------------------------------------------------------------------
// The worker pool

TEST(POOLRUN, RunsEveryJobOnce) {
    std::mt19937 rng(7);
    const int hw = static_cast<int>(std::thread::hardware_concurrency());
    // Thread counts below, at and above the number of cores, and counts of
    // jobs from nothing to more than there are threads, call after call.
    for (int round = 0; round < 2000; ++round) {
        const int THREADS = 1 + static_cast<int>(rng() % static_cast<unsigned>(hw + 4));
        const int N = static_cast<int>(rng() % 300);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(N));
        std::vector<int> by(static_cast<std::size_t>(N), -1);
        POOLRUN(THREADS, N, [&](int i, int w) {
            runs[static_cast<std::size_t>(i)].fetch_add(1, std::memory_order_relaxed);
            by[static_cast<std::size_t>(i)] = w;
        });
        // Every job has returned, and its writes are seen, when POOLRUN returns.
        for (int i = 0; i < N; ++i) {
            ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(std::memory_order_relaxed), 1)
                << "job " << i << " of " << N << " on " << THREADS << " threads";
            ASSERT_GE(by[static_cast<std::size_t>(i)], 0);
            ASSERT_LT(by[static_cast<std::size_t>(i)], THREADS);
        }
    }
}

TEST(POOLRUN, UsesTheThreadsAskedFor) {
    // With as many jobs as threads, each waiting until all have started, the
    // jobs can only finish when they run side by side, each on its own
    // thread.
    for (const int THREADS : {2, 4}) {
        std::atomic<int> started{0};
        std::vector<std::atomic<int>> on(static_cast<std::size_t>(THREADS));
        POOLRUN(THREADS, THREADS, [&](int, int w) {
            on[static_cast<std::size_t>(w)].fetch_add(1);
            started.fetch_add(1);
            while (started.load() < THREADS) {
                std::this_thread::yield();
            }
        });
        EXPECT_EQ(started.load(), THREADS);
        for (const std::atomic<int>& n : on) {
            EXPECT_EQ(n.load(), 1);
        }
    }
}

TEST(POOLRUN, KeepsEveryThreadToACoreOfItsOwn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            cores.push_back(c);
        }
    }
    if (cores.size() < 3) {
        GTEST_SKIP() << "needs three cores";
    }
    const int THREADS = static_cast<int>(cores.size());
    // The pool takes the cores it may use from the thread that first calls
    // it.
    POOLRUN(THREADS, THREADS, [](int, int) {});
    // Called from the first core (left to the caller), from a worker's core,
    // and from that worker's core again: the worker moves off it, and back
    // when the caller is elsewhere.
    for (const int C : {cores[0], cores[1], cores[1], cores.back(), cores[0]}) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(C, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        std::atomic<int> started{0};
        std::vector<int> on(static_cast<std::size_t>(THREADS), -1);
        POOLRUN(THREADS, THREADS, [&](int, int w) {
            on[static_cast<std::size_t>(w)] = sched_getcpu();
            started.fetch_add(1);
            while (started.load() < THREADS) {
                std::this_thread::yield();
            }
        });
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(on[0], C);
        std::vector<int> sorted = on;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, cores) << "caller on core " << C;
    }
}

TEST(POOLTHREADS, ZeroMeansEveryCoreTheProcessMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(POOLTHREADS(0), CPU_COUNT(&all));
    EXPECT_EQ(POOLTHREADS(1), 1);
    EXPECT_EQ(POOLTHREADS(7), 7);
    if (CPU_COUNT(&all) < 2) {
        return;
    }
    // Held to one of its cores (as under taskset), this thread counts one.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int held = POOLTHREADS(0);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(held, 1);
}
