#include "params/getparams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/proginit.h"
#include "app/progrun.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"

namespace {

// A preset row as the picture table gives it.
struct PresetRow {
    double XBEG_R, YBEG_R, ZBEG_R, TBEG_R, LEN_R;
    std::int16_t XDIR, YDIR, ZDIR, ITERMAX, ITERMIN, COLSTEP;
    bool FILLED;
    std::string SLICES;
};

TEST(PRESET, HoldsTheSevenPictures) {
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
        const PARAMTYP p = PRESET(n);
        EXPECT_EQ(p.XBEG_R, r.XBEG_R);
        EXPECT_EQ(p.YBEG_R, r.YBEG_R);
        EXPECT_EQ(p.ZBEG_R, r.ZBEG_R);
        EXPECT_EQ(p.TBEG_R, r.TBEG_R);
        EXPECT_EQ(p.LEN_R, r.LEN_R);
        EXPECT_EQ(p.XDIR, r.XDIR);
        EXPECT_EQ(p.YDIR, r.YDIR);
        EXPECT_EQ(p.ZDIR, r.ZDIR);
        EXPECT_EQ(p.ITERMAX, r.ITERMAX);
        EXPECT_EQ(p.ITERMIN, r.ITERMIN);
        EXPECT_EQ(p.COLSTEP, r.COLSTEP);
        EXPECT_EQ(p.FILLED, r.FILLED);
        EXPECT_EQ(p.SLICES, r.SLICES);
    }
}

PARAMTYP Custom(double xbeg, std::int16_t xdir, double len) {
    PARAMTYP p;
    p.XBEG_R = xbeg;
    p.XDIR = xdir;
    p.YBEG_R = -0.17;
    p.YDIR = xdir;
    p.ZBEG_R = 1.37;
    p.ZDIR = 1;
    p.TBEG_R = 1.37;
    p.LEN_R = len;
    return p;
}

struct FrameCase {
    const char* what;
    PARAMTYP p;
    std::int16_t PLEN;
    FRAMETYP f;  // XBEG, YBEG, ZBEG, TBEG, LEN, XSTEP, YSTEP, ZSTEP
    std::int16_t XDIR, YDIR;
};

TEST(FRAMEOF, FixedPointValuesAndSteps) {
    const FRAMETYP f137{-5120, -5120, 5120, 0, 10240, 0, 0, 0};
    const FRAMETYP f2{5120, 5120, 5120, 5612, 10240, 0, 0, 0};
    const FRAMETYP f4{-1024, -4096, 1024, 0, 6144, 0, 0, 0};
    const FRAMETYP f56{2867, -696, 0, 0, 287, 0, 0, 0};
    auto with = [](FRAMETYP f, std::int16_t x, std::int16_t y, std::int16_t z) {
        f.XSTEP = x;
        f.YSTEP = y;
        f.ZSTEP = z;
        return f;
    };
    std::vector<FrameCase> cases;
    struct StepRow {
        int preset;
        FRAMETYP base;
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
                {"preset", PRESET(s.preset), plens[i],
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
                     std::to_string(c.p.XBEG_R));
        const FRAMETYP f = FRAMEOF(c.p, c.PLEN);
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

struct SliceCase {
    const char* what;
    std::string in, out;
};

TEST(SLICENORM, NormalForms) {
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
        EXPECT_EQ(SLICENORM(c.in), c.out) << c.what;
    }
}

// --- GETPARAMS on the headless back end -------------------------------------

std::vector<std::uint8_t> ScreenNow() {
    const std::uint8_t* p = SCRPIXELS();
    return std::vector<std::uint8_t>(p, p + SCRWIDTH() * SCRHEIGHT());
}

struct PicCase {
    std::int16_t PICNUM;  // before GETPARAMS
    std::int16_t shown;   // preset loaded and number in the caption
    std::int16_t XSTEP;   // at PLEN 238
    std::size_t slices;   // length of the normal pattern
};

TEST(GETPARAMS, LoadsThePresetAndWritesTheCaption) {
    const PicCase cases[] = {
        {0, 1, 43, 1},  {1, 1, 43, 1},  {2, 2, -43, 1},     {3, 3, 43, 1},
        {4, 4, 26, 23}, {5, 5, 1, 1},   {6, 6, 1, 56},      {7, 7, 43, 1},
        {8, 1, 43, 1},  {-5, 1, 43, 1}, {-32768, 1, 43, 1}, {32767, 1, 43, 1},
    };
    HLRESET();
    ASSERT_EQ(RUNPROGINIT(), STARTED);
    ASSERT_EQ(ONCE.LAYOUT.PLEN, 238);
    for (const PicCase& c : cases) {
        SCOPED_TRACE("PICNUM " + std::to_string(c.PICNUM));
        CLEARDEVICE();
        RUN.PICNUM = c.PICNUM;
        GETPARAMS();
        EXPECT_EQ(RUN.PICNUM, c.shown);
        const PARAMTYP want = PRESET(c.shown);
        EXPECT_EQ(PIC.P.ITERMIN, want.ITERMIN);
        EXPECT_EQ(PIC.P.TBEG_R, want.TBEG_R);
        EXPECT_EQ(PIC.F.XSTEP, c.XSTEP);
        EXPECT_EQ(PIC.P.SLICES.size(), c.slices);
        EXPECT_EQ(PIC.P.SLICES, SLICENORM(want.SLICES));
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

TEST(GETPARAMS, NoValueCarriesOverFromThePictureBefore) {
    HLRESET();
    ASSERT_EQ(RUNPROGINIT(), STARTED);
    RUN.PICNUM = 6;
    GETPARAMS();
    PIC.P.XDIR = 0;
    RUN.PICNUM = 1;
    GETPARAMS();
    EXPECT_EQ(PIC.P.SLICES, "*");
    EXPECT_TRUE(PIC.P.FILLED);
    EXPECT_EQ(PIC.P.COLSTEP, 1);
    EXPECT_EQ(PIC.P.ITERMAX, 11);
    EXPECT_EQ(PIC.P.XDIR, 1);
    EXPECT_EQ(PIC.F.ZSTEP, -43);
    PROGEXIT();
}

}  // namespace
