// The render tool as a child process: the PNG it writes against the same
// pass of the picture cycle drawn here, how it replaces a file, how it fails,
// its exit codes and its statistics.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/proginit.h"
#include "common/consts.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "reliability/child.h"
#include "render/axis.h"
#include "render/sweep.h"

namespace {

namespace fs = std::filesystem;

// A decoded PNG: its header, palette and one index per pixel.
struct PNGTYP {
    bool OK = false;
    png_uint_32 W = 0, H = 0;
    int DEPTH = 0, COLORTYPE = 0;
    std::vector<png_color> PALETTE;
    std::vector<std::uint8_t> PIX;
};

PNGTYP READPNG(const std::string& bytes) {
    PNGTYP P;
    // The header and palette through the low-level reader, the pixels as
    // indices with one byte each.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct SOURCE {
        const std::string* B;
        std::size_t AT;
    } src{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PNGTYP{};
    }
    png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<SOURCE*>(png_get_io_ptr(p));
        if (s->AT + n > s->B->size()) {
            png_error(p, "truncated");
        }
        std::memcpy(out, s->B->data() + s->AT, n);
        s->AT += n;
    });
    png_read_info(png, info);
    P.W = png_get_image_width(png, info);
    P.H = png_get_image_height(png, info);
    P.DEPTH = png_get_bit_depth(png, info);
    P.COLORTYPE = png_get_color_type(png, info);
    png_colorp pal = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &pal, &n) != 0) {
        P.PALETTE.assign(pal, pal + n);
    }
    png_set_packing(png);  // one index per byte
    png_read_update_info(png, info);
    P.PIX.resize(static_cast<std::size_t>(P.W) * P.H);
    for (png_uint_32 y = 0; y < P.H; ++y) {
        png_read_row(png, P.PIX.data() + static_cast<std::size_t>(y) * P.W, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    P.OK = true;
    return P;
}

// The same pass drawn in this process: screen, palette and counts.
struct PASSTYP {
    std::vector<std::uint8_t> SCREEN;
    std::vector<RGBTYP> COLOURS;
    SWEEPSTATSTYP ST;
};

PASSTYP PASS(int n, int w, int h, bool erase) {
    HLRESET();
    SCRCUSTOM(w, h);
    PROGINIT();
    CLEARDEVICE();
    RUN.PICNUM = static_cast<std::int16_t>(n);
    GETPARAMS();
    AXISDRAW();
    PICTURE();
    if (erase) {
        AXISERASE();
    }
    PASSTYP P;
    const std::uint8_t* p = SCRPIXELS();
    P.SCREEN.assign(p, p + static_cast<std::size_t>(w) * h);
    for (int i = 0; i < 16; ++i) {
        P.COLOURS.push_back(SCRCOLOUR(i));
    }
    P.ST = SWEEPSTATS();
    PROGEXIT();
    return P;
}

// "name: value" lines.
std::map<std::string, std::string> LINES(const std::string& text) {
    std::map<std::string, std::string> m;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) {
            m[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return m;
}

class RenderTool : public ::testing::Test {
  protected:
    void SetUp() override {
        DIR = CHILD::TEMPDIR();
        ASSERT_FALSE(DIR.empty());
    }
    void TearDown() override { fs::remove_all(DIR); }

    CHILD::RESULTTYP RUN(std::vector<std::string> args) {
        CHILD::SPECTYP spec;
        spec.ARGV = {C3_RENDERBIN};
        spec.ARGV.insert(spec.ARGV.end(), args.begin(), args.end());
        spec.DIR = DIR;
        spec.SECONDS = 120;
        return CHILD::RUN(spec, DIR);
    }

    // The names in DIR, without the scratch files of CHILD::RUN.
    std::vector<std::string> NAMES() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(DIR)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    std::string DIR;
};

}  // namespace

// The PNG: indexed, 16 colours widened from 0 ... 63 as (v << 2) | (v >> 4),
// and the pixels of the pass drawn here, the bottom text row (the time line,
// in real time there) apart; with --erase that row is cleared too, so every
// pixel.
TEST_F(RenderTool, WritesThePictureAsAnIndexedPng) {
    struct SHOTCASE {
        int N, W, H;
        bool ERASE;
    };
    const SHOTCASE cases[] = {{1, 640, 480, false}, {4, 320, 200, true}, {7, 200, 90, false}};
    for (const SHOTCASE& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.N));
        std::vector<std::string> args = {
            "--picture", std::to_string(c.N),
            "--size",    std::to_string(c.W) + "x" + std::to_string(c.H),
            "--output",  "pic.png"};
        if (c.ERASE) {
            args.push_back("--erase");
        }
        const CHILD::RESULTTYP r = RUN(args);
        ASSERT_EQ(r.EXIT, 0) << r.ERR;
        EXPECT_EQ(r.OUT, "");
        EXPECT_EQ(r.ERR, "");
        const PNGTYP P = READPNG(CHILD::SLURP(DIR + "/pic.png"));
        ASSERT_TRUE(P.OK);
        EXPECT_EQ(P.COLORTYPE, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(P.W, static_cast<png_uint_32>(c.W));
        ASSERT_EQ(P.H, static_cast<png_uint_32>(c.H));
        const PASSTYP WANT = PASS(c.N, c.W, c.H, c.ERASE);
        ASSERT_EQ(P.PALETTE.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            const RGBTYP& k = WANT.COLOURS[static_cast<std::size_t>(i)];
            const png_color& got = P.PALETTE[static_cast<std::size_t>(i)];
            EXPECT_EQ(got.red, (k.R << 2) | (k.R >> 4)) << "colour " << i;
            EXPECT_EQ(got.green, (k.G << 2) | (k.G >> 4)) << "colour " << i;
            EXPECT_EQ(got.blue, (k.B << 2) | (k.B >> 4)) << "colour " << i;
        }
        // The time line is written at (0, GETMAXY - 8).
        const std::size_t rows =
            c.ERASE ? static_cast<std::size_t>(c.H) : static_cast<std::size_t>(c.H - 9);
        const std::size_t n = rows * static_cast<std::size_t>(c.W);
        EXPECT_TRUE(std::equal(P.PIX.begin(), P.PIX.begin() + static_cast<std::ptrdiff_t>(n),
                               WANT.SCREEN.begin()))
            << "the pixels differ from the pass drawn here";
        // The time line is there, in the axis colour.
        if (!c.ERASE) {
            const auto bottom = P.PIX.begin() + static_cast<std::ptrdiff_t>(n);
            EXPECT_NE(std::count(bottom, P.PIX.end(), COLAXIS), 0);
        }
    }
}

TEST_F(RenderTool, ReplacesAnExistingFileAtOnce) {
    const std::string path = DIR + "/pic.png";
    {
        std::ofstream old(path, std::ios::binary);
        old << "an older picture";
    }
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const CHILD::RESULTTYP r = RUN({"--picture", "6", "--size", "128x96", "--output", "pic.png"});
    ASSERT_EQ(r.EXIT, 0) << r.ERR;
    EXPECT_TRUE(READPNG(CHILD::SLURP(path)).OK);
    // A new file put in place by a rename, not the old one rewritten, and no
    // temporary file left beside it.
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(NAMES(), std::vector<std::string>{"pic.png"});
}

TEST_F(RenderTool, AMissingDirectoryFailsAndCreatesNothing) {
    const CHILD::RESULTTYP r =
        RUN({"--picture", "2", "--size", "64x64", "--output", "nowhere/pic.png"});
    EXPECT_EQ(r.EXIT, 1);
    EXPECT_EQ(r.OUT, "");
    // One line that says what went wrong.
    EXPECT_EQ(std::count(r.ERR.begin(), r.ERR.end(), '\n'), 1) << r.ERR;
    EXPECT_NE(r.ERR.find("nowhere"), std::string::npos) << r.ERR;
    EXPECT_TRUE(NAMES().empty());
}

TEST_F(RenderTool, AFileThatCannotBeReplacedIsLeftAlone) {
    // The output is a directory: rename cannot put a file there.
    fs::create_directory(DIR + "/pic.png");
    const CHILD::RESULTTYP r = RUN({"--picture", "2", "--size", "64x64", "--output", "pic.png"});
    EXPECT_EQ(r.EXIT, 1);
    EXPECT_EQ(std::count(r.ERR.begin(), r.ERR.end(), '\n'), 1) << r.ERR;
    EXPECT_TRUE(fs::is_directory(DIR + "/pic.png"));
    EXPECT_EQ(NAMES(), std::vector<std::string>{"pic.png"});
}

TEST_F(RenderTool, BadArgumentsExitTwoWithTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--picture", "8", "--output", "pic.png"},
        {"--picture", "1", "--size", "640x", "--output", "pic.png"},
        {"--picture", "1"},
    };
    for (const std::vector<std::string>& args : cases) {
        const CHILD::RESULTTYP r = RUN(args);
        EXPECT_EQ(r.EXIT, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.OUT, "");
        EXPECT_EQ(r.ERR.rfind("cubic3d-render: ", 0), 0u) << r.ERR;
        EXPECT_NE(r.ERR.find("usage: cubic3d-render"), std::string::npos) << r.ERR;
        EXPECT_TRUE(NAMES().empty());
    }
}

TEST_F(RenderTool, HelpExitsZeroWithTheUsage) {
    const CHILD::RESULTTYP r = RUN({"--help"});
    EXPECT_EQ(r.EXIT, 0);
    EXPECT_EQ(r.OUT.rfind("usage: cubic3d-render", 0), 0u) << r.OUT;
    EXPECT_EQ(r.ERR, "");
}

TEST_F(RenderTool, StatsGiveTheCountsOfTheDrawing) {
    const CHILD::RESULTTYP r = RUN(
        {"--picture", "5", "--size", "320x200", "--stats", "--threads", "2", "--output", "p.png"});
    ASSERT_EQ(r.EXIT, 0) << r.ERR;
    EXPECT_EQ(r.ERR, "");
    const std::map<std::string, std::string> m = LINES(r.OUT);
    EXPECT_EQ(m.size(), 6u) << r.OUT;
    const PASSTYP WANT = PASS(5, 320, 200, false);
    EXPECT_EQ(m.at("samples"), std::to_string(WANT.ST.samples));
    EXPECT_EQ(m.at("hidden"), std::to_string(WANT.ST.hidden));
    EXPECT_EQ(m.at("tested"), std::to_string(WANT.ST.tested));
    EXPECT_EQ(m.at("iterations"), std::to_string(WANT.ST.iterations));
    EXPECT_EQ(m.at("plotted"), std::to_string(WANT.ST.plotted));
    EXPECT_GE(std::stod(m.at("seconds")), 0.0);
    // In this order, one a line.
    EXPECT_EQ(r.OUT.rfind("samples: ", 0), 0u);
    EXPECT_NE(r.OUT.find("\nseconds: "), std::string::npos);
}

TEST_F(RenderTool, StandardOutputGetsThePngAndStandardErrorTheStats) {
    const CHILD::RESULTTYP r =
        RUN({"--picture", "3", "--size", "160x120", "--stats", "--output", "-"});
    ASSERT_EQ(r.EXIT, 0) << r.ERR;
    const PNGTYP P = READPNG(r.OUT);
    ASSERT_TRUE(P.OK);
    EXPECT_EQ(P.W, 160u);
    EXPECT_EQ(P.H, 120u);
    EXPECT_EQ(LINES(r.ERR).size(), 6u) << r.ERR;
    EXPECT_TRUE(NAMES().empty());
}

// The tool's clock: the real time of day while HLREALCLOCK is on, the
// virtual noon of a fresh headless machine again after HLRESET.
TEST(HLREALCLOCK, GettimeReadsTheRealTimeOfDay) {
    HLRESET();
    HLREALCLOCK(true);
    std::uint16_t h = 0, m = 0, s = 0, c = 0;
    // The same clock as GETTIME: time() may read a coarser clock that lags
    // behind by a tick and so be a second behind at the second reading.
    timespec ts0{}, ts1{};
    clock_gettime(CLOCK_REALTIME, &ts0);
    GETTIME(h, m, s, c);
    clock_gettime(CLOCK_REALTIME, &ts1);
    const std::time_t t0 = ts0.tv_sec;
    const std::time_t t1 = ts1.tv_sec;
    std::tm a{}, b{};
    localtime_r(&t0, &a);
    localtime_r(&t1, &b);
    const int got = (h * 60 + m) * 60 + s;
    const int lo = (a.tm_hour * 60 + a.tm_min) * 60 + a.tm_sec;
    const int hi = (b.tm_hour * 60 + b.tm_min) * 60 + b.tm_sec;
    // Across midnight the second reading is the smaller one.
    EXPECT_TRUE((got >= lo && got <= hi) || (hi < lo && (got >= lo || got <= hi)))
        << h << ":" << m << ":" << s;
    HLRESET();
    GETTIME(h, m, s, c);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 0);
}
