#include "params/getparams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/proginit.h"
#include "common/units.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/program.h"
#include "support/progrun.h"

namespace {

// A preset row as the picture table gives it.
struct PresetRow {
    double XBEG_R, YBEG_R, ZBEG_R, TBEG_R, LEN_R;
    std::int16_t XDIR, YDIR, ZDIR, ITERMAX, ITERMIN, COLSTEP;
    bool FILLED;
    std::string SLICES;
};

TEST(Preset, HoldsTheSevenPictures) {
    const std::string p4 = std::string(8, '*') + std::string(15, '-');
    const std::string p6 = std::string(5, '*') + std::string(51, '-');
    const PresetRow rows[7] = {
        {-1.25, -1.25, 1.25, 0, 2.5, 1, 1, -1, 11, 9, 1, true, ""},
        {1.25, 1.25, 1.25, 1.37, 2.5, -1, -1, -1, 11, 7, 1, true, ""},
        {-1.25, -1.25, 1.25, 0, 2.5, 1, 1, -1, 11, 9, 1, true, ""},
        {-0.25, -1.0, 0.25, 0, 1.5, 1, 1, -1, 14, 5, 1, true, p4},
        {0.7, -0.17, 0, 0, 0.07, 1, 1, 1, 50, 9, 5, false, ""},
        {0.7, -0.17, 0, 0, 0.07, 1, 1, 1, 50, 9, 5, false, p6},
        {-1.25, -1.25, 1.25, 0, 2.5, 1, 1, -1, 11, 7, 1, true, ""},
    };
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE("preset " + std::to_string(n));
        const PresetRow& r = rows[n - 1];
        const PictureParams p = preset(n);
        EXPECT_EQ(p.XBEG_R.units, units_of_real(r.XBEG_R, 16));
        EXPECT_EQ(p.YBEG_R.units, units_of_real(r.YBEG_R, 16));
        EXPECT_EQ(p.ZBEG_R.units, units_of_real(r.ZBEG_R, 16));
        EXPECT_EQ(p.TBEG_R.units, units_of_real(r.TBEG_R, 16));
        EXPECT_EQ(p.LEN_R.units, units_of_real(r.LEN_R, 16));
        EXPECT_EQ(p.XDIR, r.XDIR);
        EXPECT_EQ(p.YDIR, r.YDIR);
        EXPECT_EQ(p.ZDIR, r.ZDIR);
        EXPECT_EQ(p.ITERMAX, r.ITERMAX);
        EXPECT_EQ(p.ITERMIN, r.ITERMIN);
        EXPECT_EQ(p.COLSTEP, r.COLSTEP);
        EXPECT_EQ(p.FILLED, r.FILLED);
        EXPECT_EQ(p.SLICES, r.SLICES);
        // Picture 3 alone takes Im b as twice Re b, picture 7 alone starts
        // the orbit from b.
        EXPECT_EQ(p.im_b_twice_re_b, n == 3);
        EXPECT_EQ(p.orbit, n == 7 ? OrbitRule::FromB : OrbitRule::MinusA);
    }
}

// A 16-bit picture with these reals, taken as a picture file takes them:
// [r x 4096], halves away from zero.
PictureParams Custom(double xbeg, std::int16_t xdir, double len) {
    const auto r = [](double v) { return Units{units_of_real(v, 16).value()}; };
    PictureParams p;
    p.XBEG_R = r(xbeg);
    p.XDIR = xdir;
    p.YBEG_R = r(-0.17);
    p.YDIR = xdir;
    p.ZBEG_R = r(1.37);
    p.ZDIR = 1;
    p.TBEG_R = r(1.37);
    p.LEN_R = r(len);
    return p;
}

struct FrameCase {
    const char* what;
    PictureParams p;
    std::int16_t PLEN;
    FixedFrame f;  // XBEG, YBEG, ZBEG, TBEG, LEN, XSTEP, YSTEP, ZSTEP
    std::int16_t XDIR, YDIR;
};

TEST(FrameOf, FixedPointValuesAndSteps) {
    const FixedFrame f137{-5120, -5120, 5120, 0, 10240, 0, 0, 0};
    const FixedFrame f2{5120, 5120, 5120, 5612, 10240, 0, 0, 0};
    const FixedFrame f4{-1024, -4096, 1024, 0, 6144, 0, 0, 0};
    const FixedFrame f56{2867, -696, 0, 0, 287, 0, 0, 0};
    auto with = [](FixedFrame f, std::int16_t x, std::int16_t y, std::int16_t z) {
        f.XSTEP = x;
        f.YSTEP = y;
        f.ZSTEP = z;
        return f;
    };
    std::vector<FrameCase> cases;
    struct StepRow {
        int preset;
        FixedFrame base;
        std::int16_t s256, s238, s173;  // step magnitudes for PLEN 256, 238, 173
        std::int16_t xdir, ydir, zdir;
    };
    const StepRow steps[] = {
        {1, f137, 40, 43, 59, 1, 1, -1}, {2, f2, 40, 43, 59, -1, -1, -1},
        {3, f137, 40, 43, 59, 1, 1, -1}, {4, f4, 24, 26, 36, 1, 1, -1},
        {5, f56, 1, 1, 2, 1, 1, 1},      {6, f56, 1, 1, 2, 1, 1, 1},
        {7, f137, 40, 43, 59, 1, 1, -1},
    };
    for (const StepRow& s : steps) {
        const std::int16_t plens[3] = {256, 238, 173};
        const std::int16_t mags[3] = {s.s256, s.s238, s.s173};
        for (int i = 0; i < 3; ++i) {
            const auto m = mags[i];
            cases.push_back(
                {"preset", preset(s.preset), plens[i],
                 with(s.base, static_cast<std::int16_t>(s.xdir * m),
                      static_cast<std::int16_t>(s.ydir * m), static_cast<std::int16_t>(s.zdir * m)),
                 s.xdir, s.ydir});
        }
    }
    // Rounding: 1.37 * 4096 = 5611.52, -0.17 * 4096 = -696.32, 0.07 * 4096 = 286.72;
    // -2.5 / 4096 * 4096 is an exact half and goes away from zero.
    cases.push_back({"287/82 = 3.5 rounds up",
                     Custom(0.7, 1, 0.07),
                     82,
                     {2867, -696, 5612, 5612, 287, 4, 4, 4},
                     1,
                     1});
    cases.push_back({"-3.5 rounds away from zero",
                     Custom(0.7, -1, 0.07),
                     82,
                     {2867, -696, 5612, 5612, 287, -4, -4, 4},
                     -1,
                     -1});
    cases.push_back({"direction 0 counts as +1",
                     Custom(0.7, 0, 0.07),
                     238,
                     {2867, -696, 5612, 5612, 287, 1, 1, 1},
                     1,
                     1});
    cases.push_back({"direction -7 counts as -1",
                     Custom(-2.5 / 4096, -7, 0.07),
                     173,
                     {-3, -696, 5612, 5612, 287, -2, -2, 2},
                     -1,
                     -1});
    cases.push_back({"2.5 / 4096 goes to 3",
                     Custom(2.5 / 4096, 1, 2.5),
                     256,
                     {3, -696, 5612, 5612, 10240, 40, 40, 40},
                     1,
                     1});
    for (FrameCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", PLEN " + std::to_string(c.PLEN) + ", XBEG_R " +
                     std::to_string(c.p.XBEG_R.units));
        const FixedFrame f = frame_of(c.p, c.PLEN);
        EXPECT_EQ(f.XBEG, c.f.XBEG);
        EXPECT_EQ(f.YBEG, c.f.YBEG);
        EXPECT_EQ(f.ZBEG, c.f.ZBEG);
        EXPECT_EQ(f.TBEG, c.f.TBEG);
        EXPECT_EQ(f.LEN, c.f.LEN);
        EXPECT_EQ(f.XSTEP, c.f.XSTEP);
        EXPECT_EQ(f.YSTEP, c.f.YSTEP);
        EXPECT_EQ(f.ZSTEP, c.f.ZSTEP);
        EXPECT_EQ(c.p.XDIR, c.XDIR);
        EXPECT_EQ(c.p.YDIR, c.YDIR);
    }
}

// auto's poster samples, by hand: picture 1's edge of 10240 units on a
// 1920 x 1080 screen, which holds 538: at 514 the step is [19.92] = 20
// and 513 * 20 = 10260 strays 20, one step; from 515 to 538 it strays
// more (514 * 20 = 10280, 537 * 19 = 10203). 3840 x 2160 holds 1078:
// 1026 steps by [9.98] = 10, 1025 * 10 = 10250. At 2048 the step is 5 and
// 2047 * 5 = 10235. Picture 4's 6144 units: 1026 steps by [5.99] = 6,
// 1025 * 6 = 6150. Pictures 5 and 6 have 287 units: 287 samples one unit
// apart span 286. Up to 256 the screen's count stays, at most the edge.
TEST(PosterSamples, SpanTheEdgeWithinOneStep) {
    struct Case {
        std::int16_t LEN, holds, want;
    };
    const Case cases[] = {
        {10240, 538, 514},  {10240, 1078, 1026}, {10240, 2048, 2048}, {6144, 538, 514},
        {6144, 1078, 1026}, {6144, 2048, 2048},  {287, 538, 287},     {287, 2048, 287},
        {10240, 238, 238},  {10240, 256, 256},   {200, 238, 200},     {200, 1078, 200},
        {257, 300, 257},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(poster_samples(c.LEN, c.holds), c.want) << c.LEN << " units, " << c.holds;
    }
    // A screen of 257 and an edge of 258 units: 257 samples step by 1 and
    // span 256, two short: the program's 256.
    EXPECT_EQ(poster_samples(258, 257), 256);
}

struct SliceCase {
    const char* what;
    std::string in, out;
};

TEST(SliceNorm, NormalForms) {
    const std::string dashes255(255, '-');
    const SliceCase cases[] = {
        {"empty draws every slice", "", "*"},
        {"a lone slash skips every slice", "/", dashes255},
        {"trailing slash pads with skips", "**/", "**" + std::string(253, '-')},
        {"255 ending in slash stays 255", std::string(254, 'x') + "/", std::string(254, '*') + "-"},
        {"blank, tab, underscore, dash skip", " \t_-", "----"},
        {"letter, digit, inner slash, star draw", "a9/*", "****"},
        {"only the last slash counts", "/*/", "**" + std::string(253, '-')},
        {"control bytes skip", std::string("\x00\x01\x1f\x20", 4), "----"},
        {"the byte after the blank draws", "!", "*"},
        {"bytes from 128 up draw", "\x7f\x80\xa0\xff", "****"},
        {"preset 4 is already normal", std::string(8, '*') + std::string(15, '-'),
         std::string(8, '*') + std::string(15, '-')},
        {"only the first 255 characters exist", std::string(300, 'x'), std::string(255, '*')},
        {"a slash beyond 255 characters is not there", std::string(255, '*') + "/",
         std::string(255, '*')},
        {"a slash at 255 is the last one", std::string(254, '_') + "/" + "*",
         std::string(255, '-')},
    };
    for (const SliceCase& c : cases) {
        EXPECT_EQ(slice_norm(c.in), c.out) << c.what;
    }
}

// --- GETPARAMS on the headless back end -------------------------------------

std::vector<std::uint8_t> ScreenNow() {
    const std::uint8_t* p = screen_pixels();
    return std::vector<std::uint8_t>(p, p + screen_width() * screen_height());
}

struct PicCase {
    std::int16_t PICNUM;  // before GETPARAMS
    std::int16_t shown;   // preset loaded and number in the caption
    std::int16_t XSTEP;   // at PLEN 238
    std::size_t slices;   // length of the normal pattern
};

TEST(GetParams, LoadsThePresetAndWritesTheCaption) {
    const PicCase cases[] = {
        {0, 1, 43, 1},  {1, 1, 43, 1},  {2, 2, -43, 1},     {3, 3, 43, 1},
        {4, 4, 26, 23}, {5, 5, 1, 1},   {6, 6, 1, 56},      {7, 7, 43, 1},
        {8, 1, 43, 1},  {-5, 1, 43, 1}, {-32768, 1, 43, 1}, {32767, 1, 43, 1},
    };
    reset_program();
    ASSERT_EQ(run_proginit(), kStarted);
    ASSERT_EQ(once_state.layout.PLEN, 238);
    for (const PicCase& c : cases) {
        SCOPED_TRACE("PICNUM " + std::to_string(c.PICNUM));
        CLEARDEVICE();
        run_state.PICNUM = c.PICNUM;
        GETPARAMS();
        EXPECT_EQ(run_state.PICNUM, c.shown);
        const PictureParams want = preset(c.shown);
        EXPECT_EQ(picture_state.params.ITERMIN, want.ITERMIN);
        EXPECT_EQ(picture_state.params.TBEG_R, want.TBEG_R);
        EXPECT_EQ(picture_state.frame.XSTEP, c.XSTEP);
        EXPECT_EQ(picture_state.params.SLICES.size(), c.slices);
        EXPECT_EQ(picture_state.params.SLICES, slice_norm(want.SLICES));
        const std::vector<std::uint8_t> shot = ScreenNow();
        // The same text written by hand on a cleared screen.
        CLEARDEVICE();
        SETCOLOR(10);
        OUTTEXTXY(0, 0, "Bild " + std::to_string(c.shown));
        const std::vector<std::uint8_t> reference = ScreenNow();
        EXPECT_EQ(shot, reference);
        std::size_t lit = 0;
        for (std::uint8_t v : reference) {
            lit += v == 10 ? 1 : 0;
        }
        EXPECT_GT(lit, 0u);
    }
    PROGEXIT();
}

TEST(GetParams, NoValueCarriesOverFromThePictureBefore) {
    reset_program();
    ASSERT_EQ(run_proginit(), kStarted);
    run_state.PICNUM = 6;
    GETPARAMS();
    picture_state.params.XDIR = 0;
    run_state.PICNUM = 1;
    GETPARAMS();
    EXPECT_EQ(picture_state.params.SLICES, "*");
    EXPECT_TRUE(picture_state.params.FILLED);
    EXPECT_EQ(picture_state.params.COLSTEP, 1);
    EXPECT_EQ(picture_state.params.ITERMAX, 11);
    EXPECT_EQ(picture_state.params.XDIR, 1);
    EXPECT_EQ(picture_state.frame.ZSTEP, -43);
    PROGEXIT();
}

}  // namespace
