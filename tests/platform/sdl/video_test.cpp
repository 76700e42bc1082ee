// Presentation of the SDL back end: where a frame lands in the output and how
// it is scaled, read back from SDL's dummy video driver with the software
// renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "platform/panel.h"
#include "platform/sdl/sdl_parts.h"

namespace {

TEST(PackArgb, WidensSixBitComponents) {
    EXPECT_EQ(pack_argb(0, 0, 0), 0xFF000000u);
    EXPECT_EQ(pack_argb(63, 63, 63), 0xFFFFFFFFu);
    EXPECT_EQ(pack_argb(32, 25, 1), 0xFF826504u);  // 128 | 2, 100 | 1, 4 | 0
    EXPECT_EQ(pack_argb(29, 29, 43), 0xFF7575AEu);
}

// A frame in an output, and where and how it is to be drawn.
struct PlanCase {
    int w, h;
    bool nonsquare;
    int ow, oh;
    SDL_Rect dst;
    int kx, ky;
    bool smooth;
};

template <std::size_t n>
void expect_plans(const PlanCase (&cases)[n], ScaleMode mode) {
    for (const PlanCase& c : cases) {
        const ScalePlan p = scale_plan(c.w, c.h, c.nonsquare, c.ow, c.oh, mode);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                                 std::to_string(c.ow) + "x" + std::to_string(c.oh);
        EXPECT_EQ(p.dst.x, c.dst.x) << what;
        EXPECT_EQ(p.dst.y, c.dst.y) << what;
        EXPECT_EQ(p.dst.w, c.dst.w) << what;
        EXPECT_EQ(p.dst.h, c.dst.h) << what;
        EXPECT_EQ(p.kx, c.kx) << what;
        EXPECT_EQ(p.ky, c.ky) << what;
        EXPECT_EQ(p.smooth, c.smooth) << what;
    }
}

// Integer mode: the largest whole multiple, letterboxed; the non-square
// modes at 4:3.
TEST(ScalePlan, LetterboxesAtWholeNumbersAndShowsNonSquareModesAt4To3) {
    const PlanCase cases[] = {
        {640, 480, false, 1280, 960, {0, 0, 1280, 960}, 1, 1, false},
        {640, 480, false, 1300, 1000, {10, 20, 1280, 960}, 1, 1, false},
        {640, 480, false, 1279, 959, {319, 239, 640, 480}, 1, 1, false},
        {640, 480, false, 640, 480, {0, 0, 640, 480}, 1, 1, false},
        {640, 480, false, 1920, 1080, {320, 60, 1280, 960}, 1, 1, false},
        {640, 480, false, 600, 400, {33, 0, 533, 400}, 1, 1, true},
        {640, 480, false, 320, 400, {0, 80, 320, 240}, 1, 1, true},
        {640, 350, true, 1280, 960, {0, 0, 1280, 960}, 2, 3, true},
        {640, 350, true, 1300, 1000, {10, 20, 1280, 960}, 2, 3, true},
        {640, 350, true, 1920, 1080, {320, 60, 1280, 960}, 2, 3, true},
        {640, 200, true, 1280, 960, {0, 0, 1280, 960}, 2, 5, true},
        {320, 200, true, 1280, 1024, {0, 32, 1280, 960}, 4, 5, true},
        {720, 348, true, 1280, 1024, {280, 242, 720, 540}, 1, 2, true},
        {640, 350, true, 500, 500, {0, 62, 500, 375}, 1, 2, true},
        {640, 480, false, 0, 0, {0, 0, 0, 0}, 1, 1, false},
        {640, 480, false, 1366, 768, {363, 144, 640, 480}, 1, 1, false},
        {640, 480, false, 1920, 1200, {320, 120, 1280, 960}, 1, 1, false},
        {640, 480, false, 3840, 2160, {640, 120, 2560, 1920}, 1, 1, false},
        {640, 350, true, 1366, 768, {363, 144, 640, 480}, 1, 2, true},
    };
    expect_plans(cases, ScaleMode::Integer);
}

// Fill mode (the default): the largest rectangle of the shown aspect, so a
// wide screen's height is filled; a whole multiple across and down is
// nearest neighbour, anything else the next whole numbers up and then
// smoothly down. Worked out by hand: on 1366 x 768 the 4:3 rectangle is
// 768 * 4 / 3 = 1024 wide, 1.6 times 640 x 480, so 2 x 2 up, then down.
TEST(ScalePlan, FillsTheScreenAtTheShownAspect) {
    const PlanCase cases[] = {
        {640, 480, false, 1280, 960, {0, 0, 1280, 960}, 1, 1, false},
        {640, 480, false, 1280, 1024, {0, 32, 1280, 960}, 1, 1, false},
        {640, 480, false, 1300, 1000, {0, 12, 1300, 975}, 3, 3, true},
        {640, 480, false, 1366, 768, {171, 0, 1024, 768}, 2, 2, true},
        {640, 480, false, 1920, 1080, {240, 0, 1440, 1080}, 3, 3, true},
        {640, 480, false, 1920, 1200, {160, 0, 1600, 1200}, 3, 3, true},
        {640, 480, false, 2560, 1440, {320, 0, 1920, 1440}, 1, 1, false},
        {640, 480, false, 3840, 2160, {480, 0, 2880, 2160}, 5, 5, true},
        {640, 480, false, 768, 1366, {0, 395, 768, 576}, 2, 2, true},
        {640, 480, false, 600, 400, {33, 0, 533, 400}, 1, 1, true},
        {640, 350, true, 1280, 960, {0, 0, 1280, 960}, 2, 3, true},
        {640, 350, true, 1366, 768, {171, 0, 1024, 768}, 2, 3, true},
        {640, 350, true, 1920, 1080, {240, 0, 1440, 1080}, 3, 4, true},
        {320, 200, true, 3840, 2160, {480, 0, 2880, 2160}, 9, 11, true},
        {720, 348, true, 2560, 1440, {320, 0, 1920, 1440}, 3, 5, true},
        {640, 480, false, 0, 0, {0, 0, 0, 0}, 1, 1, false},
    };
    expect_plans(cases, ScaleMode::Fill);
}

TEST(WindowSize, LargestWholeMultipleThatFits) {
    struct SizeCase {
        int w, h;
        bool nonsquare;
        int maxw, maxh;
        int ww, wh;
    };
    const SizeCase cases[] = {
        {640, 480, false, 1280, 1024, 1280, 960}, {640, 480, false, 1279, 1024, 640, 480},
        {640, 350, true, 1280, 1024, 1280, 960},  {320, 200, true, 1920, 1080, 1280, 960},
        {720, 348, true, 1280, 1024, 720, 540},   {640, 480, false, 600, 400, 640, 480},
    };
    for (const SizeCase& c : cases) {
        int ww = 0;
        int wh = 0;
        window_size(c.w, c.h, c.nonsquare, c.maxw, c.maxh, ww, wh);
        EXPECT_EQ(ww, c.ww) << c.w << "x" << c.h << " in " << c.maxw << "x" << c.maxh;
        EXPECT_EQ(wh, c.wh) << c.w << "x" << c.h << " in " << c.maxw << "x" << c.maxh;
    }
}

// With explore mode's status strip (4 lines of 10 rows) the window makes
// room for it at the picture's scale, and the output is shared in that
// proportion; the pointer maps to framebuffer pixels in the picture only.
TEST(WindowSize, MakesRoomForTheStatusStrip) {
    int ww = 0;
    int wh = 0;
    window_size(640, 480, false, 1600, 1200, ww, wh, 40);
    EXPECT_EQ(ww, 1280);
    EXPECT_EQ(wh, 1040);
    window_size(640, 480, false, 1280, 1024, ww, wh, 40);  // 1040 does not fit
    EXPECT_EQ(wh, 520);
    EXPECT_EQ(picture_rows(1040, 480, 40), 960);
    EXPECT_EQ(picture_rows(520, 480, 40), 480);
    EXPECT_EQ(picture_rows(1040, 480, 0), 1040);

    Video v;
    v.fw = 640;
    v.fh = 480;
    v.shown = {0, 0, 1280, 960};
    EXPECT_EQ(frame_pixel(v, 0, 0), (PointerAt{0, 0}));
    EXPECT_EQ(frame_pixel(v, 641, 959), (PointerAt{320, 479}));
    EXPECT_EQ(frame_pixel(v, 1279, 1), (PointerAt{639, 0}));
    EXPECT_FALSE(frame_pixel(v, 1280, 10));
    EXPECT_FALSE(frame_pixel(v, 10, 960));  // the strip
    EXPECT_FALSE(frame_pixel(v, -1, 10));
}

// With the Julia panel beside the picture, the window has room for both
// at the picture's scale.
TEST(WindowSize, MakesRoomForThePanel) {
    int ww = 0;
    int wh = 0;
    window_size(640, 480, false, 2400, 1200, ww, wh, 40, 480);
    EXPECT_EQ(ww, 2240);
    EXPECT_EQ(wh, 1040);
    window_size(640, 480, false, 1600, 1200, ww, wh, 40, 480);  // 2240 does not fit
    EXPECT_EQ(ww, 1120);
}

// A frame of colour indices with its colours.
struct TestFrame {
    TestFrame(int w, int h, bool nonsquare) : pix(static_cast<std::size_t>(w) * h, 0) {
        f.w = w;
        f.h = h;
        f.nonsquare = nonsquare;
        f.pix = pix.data();
        for (int i = 0; i < 16; ++i) {
            f.argb[i] = pack_argb(0, 0, 0);
        }
    }
    void set(int x, int y, std::uint8_t c) { pix[static_cast<std::size_t>(y) * f.w + x] = c; }
    std::vector<std::uint8_t> pix;
    VideoFrame f;
};

class Present : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }

    void TearDown() override {
        video_close(v);
        if (ren != nullptr) {
            SDL_DestroyRenderer(ren);
        }
        if (win != nullptr) {
            SDL_DestroyWindow(win);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // An output of ow x oh pixels.
    void open(int ow, int oh) {
        win = SDL_CreateWindow("test", 0, 0, ow, oh, SDL_WINDOW_HIDDEN);
        ASSERT_NE(win, nullptr) << SDL_GetError();
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(ren, nullptr) << SDL_GetError();
        ASSERT_TRUE(video_open(v, ren));
        ASSERT_EQ(SDL_GetRendererOutputSize(ren, &out_w, &out_h), 0);
        ASSERT_EQ(out_w, ow);
        ASSERT_EQ(out_h, oh);
    }

    // What the renderer's current target holds.
    std::vector<std::uint32_t> read(int w, int h) {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
        EXPECT_EQ(SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0)
            << SDL_GetError();
        return px;
    }

  public:
    std::vector<std::uint32_t> drawn(const TestFrame& t) { return draw(t); }

  protected:
    std::vector<std::uint32_t> draw(const TestFrame& t) {
        EXPECT_TRUE(draw_frame(v, t.f)) << SDL_GetError();
        return read(out_w, out_h);
    }

    // The prescaled frame in the render target, as the last draw left it.
    std::vector<std::uint32_t> wide_frame() {
        EXPECT_NE(v.wide, nullptr);
        SDL_SetRenderTarget(ren, v.wide);
        std::vector<std::uint32_t> px = read(v.ww, v.wh);
        SDL_SetRenderTarget(ren, nullptr);
        return px;
    }

    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    Video v;
    int out_w = 0, out_h = 0;
};

// Every index a different colour, none of them black; neighbouring pixels differ.
TestFrame pattern(int w, int h, bool nonsquare) {
    TestFrame t(w, h, nonsquare);
    for (int i = 0; i < 16; ++i) {
        t.f.argb[i] = pack_argb(4 * i + 3, 63 - 4 * i, 10 + 3 * i);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            t.set(x, y, static_cast<std::uint8_t>((x * 7 + y * 3) % 16));
        }
    }
    return t;
}

// An output pixel is k x k nearest neighbour of the frame inside the
// rectangle at (ox, oy) and black outside.
void expect_exact(const std::vector<std::uint32_t>& out, int ow, int oh, const TestFrame& t, int ox,
                  int oy, int k) {
    int wrong = 0;
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            const int fx = x - ox;
            const int fy = y - oy;
            std::uint32_t want = 0xFF000000u;
            if (fx >= 0 && fy >= 0 && fx < k * t.f.w && fy < k * t.f.h) {
                want = t.f.argb[t.pix[static_cast<std::size_t>(fy / k) * t.f.w + fx / k]];
            }
            if ((out[static_cast<std::size_t>(y) * ow + x] | 0xFF000000u) != want) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels off";
}

TEST_F(Present, SquarePixelsDoubledExactly) {
    open(1280, 960);
    const TestFrame t = pattern(640, 480, false);
    expect_exact(draw(t), out_w, out_h, t, 0, 0, 2);
}

TEST_F(Present, SquarePixelsDoubledAndCentredWithBlackBorders) {
    open(1300, 1000);
    v.scale_mode = ScaleMode::Integer;
    const TestFrame t = pattern(640, 480, false);
    expect_exact(draw(t), out_w, out_h, t, 10, 20, 2);
}

// The panel's image is drawn beside the picture, doubled with it; the
// picture stays where it was without the panel.
TEST_F(Present, ThePanelBesideThePicture) {
    open(2240, 960);
    v.scale_mode = ScaleMode::Integer;
    TestFrame t = pattern(640, 480, false);
    std::vector<std::uint8_t> panel(480 * 480);
    for (std::size_t i = 0; i < panel.size(); ++i) {
        panel[i] = static_cast<std::uint8_t>(i % kPanelColours);
    }
    t.f.panel_side = 480;
    t.f.panel = panel.data();
    t.f.panel_w = 480;
    t.f.panel_h = 480;
    for (int i = 0; i < kPanelColours; ++i) {
        t.f.panel_argb[i] = pack_argb(3 * i, 60 - i, i);
    }
    const std::vector<std::uint32_t> out = draw(t);
    EXPECT_EQ(std::tuple(v.shown.x, v.shown.y, v.shown.w, v.shown.h), std::tuple(0, 0, 1280, 960));
    int wrong = 0;
    for (int y = 0; y < 960; y += 7) {
        for (int x = 0; x < 2240; x += 5) {
            const std::uint32_t want =
                x < 1280
                    ? t.f.argb[t.pix[static_cast<std::size_t>(y / 2) * 640 + x / 2]]
                    : t.f.panel_argb[panel[static_cast<std::size_t>(y / 2) * 480 + (x - 1280) / 2]];
            wrong += (out[static_cast<std::size_t>(y) * 2240 + x] | 0xFF000000u) != want ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Present, FrameSmallerThanBeforeLeavesNoOldPixels) {
    open(1300, 1000);
    v.scale_mode = ScaleMode::Integer;
    draw(pattern(640, 480, false));
    const TestFrame t = pattern(320, 200, false);
    expect_exact(draw(t), out_w, out_h, t, 10, 100, 4);
}

// A frame and an output, and how the picture is to fill it.
struct ScreenCase {
    int w, h;
    bool nonsquare;
    int ow, oh;
    ScaleMode mode;
};

void PrintTo(const ScreenCase& m, std::ostream* os) {
    *os << m.w << "x" << m.h << (m.nonsquare ? " at 4:3" : "") << " in " << m.ow << "x" << m.oh
        << (m.mode == ScaleMode::Fill ? ", filled" : ", whole numbers");
}

class Presented : public Present, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    // The output of ow x oh, presented in the case's mode.
    void open_for(const ScreenCase& m) {
        open(m.ow, m.oh);
        v.scale_mode = m.mode;
    }
};

// Every source pixel becomes a block of whole output pixels: exactly so on
// the screen where the rectangle is a whole multiple, otherwise in the
// prescaled frame, where every source row becomes the same number of rows
// and every column the same number of columns.
TEST_P(Presented, PixelsBecomeWholeBlocks) {
    const ScreenCase m = GetParam();
    open_for(m);
    const TestFrame t = pattern(m.w, m.h, m.nonsquare);
    const std::vector<std::uint32_t> out = draw(t);
    const ScalePlan p = scale_plan(m.w, m.h, m.nonsquare, m.ow, m.oh, m.mode);
    if (!p.smooth) {
        ASSERT_EQ(p.dst.w % m.w, 0);
        expect_exact(out, out_w, out_h, t, p.dst.x, p.dst.y, p.dst.w / m.w);
        return;
    }
    ASSERT_EQ(v.ww, p.kx * m.w);
    ASSERT_EQ(v.wh, p.ky * m.h);
    const std::vector<std::uint32_t> wide = wide_frame();
    int wrong = 0;
    for (int y = 0; y < v.wh; ++y) {
        for (int x = 0; x < v.ww; ++x) {
            const std::uint32_t want =
                t.f.argb[t.pix[static_cast<std::size_t>(y / p.ky) * m.w + x / p.kx]];
            if ((wide[static_cast<std::size_t>(y) * v.ww + x] | 0xFF000000u) != want) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// On the screen the picture is at its shown aspect (4:3 for all of these)
// and centred, black around it: as large as fits in fill mode (the whole
// height or the whole width), the largest whole multiple of the shown size
// in integer mode.
TEST_P(Presented, ShownAt4To3InTheMiddle) {
    const ScreenCase m = GetParam();
    open_for(m);
    TestFrame t(m.w, m.h, m.nonsquare);
    t.f.argb[0] = pack_argb(63, 63, 63);
    const std::vector<std::uint32_t> out = draw(t);
    int x0 = m.ow, y0 = m.oh, x1 = -1, y1 = -1;
    for (int y = 0; y < m.oh; ++y) {
        for (int x = 0; x < m.ow; ++x) {
            if ((out[static_cast<std::size_t>(y) * m.ow + x] & 0xFFFFFFu) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    EXPECT_LE(std::abs(w * 3 - h * 4), 4) << w << "x" << h;
    EXPECT_LE(std::abs(x0 - (m.ow - x1 - 1)), 1);
    EXPECT_LE(std::abs(y0 - (m.oh - y1 - 1)), 1);
    const int shownh = m.w * 3 / 4;  // 4:3 at the frame's width
    if (m.mode == ScaleMode::Fill) {
        EXPECT_TRUE(h == m.oh || w == m.ow) << w << "x" << h;
    } else {
        const int k = std::max(1, std::min(m.ow / m.w, m.oh / shownh));
        EXPECT_EQ(w, k * m.w);
        EXPECT_EQ(h, k * shownh);
    }
}

// No uneven rows or columns: each source row carries nearly the same light
// on the screen, dst.h / h output rows' worth, and each column dst.w / w.
// Linear smoothing of the whole-number prescale blends only the edges
// (within about 10 % at 720 x 348, the smallest scale); nearest neighbour
// straight to the rectangle would give some rows a whole output row more
// than others (0.65 to 1.29 there, 0.73 to 1.09 at 640 x 350).
void expect_even_lines(Present& fixture, const ScreenCase& m, bool columns) {
    const ScalePlan p = scale_plan(m.w, m.h, m.nonsquare, m.ow, m.oh, m.mode);
    const int lines = columns ? m.w : m.h;
    const int start = columns ? p.dst.x : p.dst.y;
    const int size = columns ? p.dst.w : p.dst.h;
    const double each = static_cast<double>(size) / lines;
    double lo = 1e9;
    double hi = 0;
    // Every fourth line lit at a time, so the light of one line can be
    // summed on its own (smoothing spreads it by less than one output line),
    // along the output's middle row or column.
    for (int phase = 0; phase < 4; ++phase) {
        TestFrame t(m.w, m.h, m.nonsquare);
        t.f.argb[1] = pack_argb(63, 63, 63);
        for (int y = 0; y < m.h; ++y) {
            for (int x = 0; x < m.w; ++x) {
                if ((columns ? x : y) % 4 == phase) {
                    t.set(x, y, 1);
                }
            }
        }
        const std::vector<std::uint32_t> out = fixture.drawn(t);
        for (int r = phase; r < lines; r += 4) {
            const int from = std::max(start, start + static_cast<int>(r * each) - 2);
            const int to =
                std::min(start + size, start + static_cast<int>(std::ceil((r + 1) * each)) + 2);
            double light = 0;
            for (int i = from; i < to; ++i) {
                const std::size_t at = columns ? static_cast<std::size_t>(m.oh / 2) * m.ow + i
                                               : static_cast<std::size_t>(i) * m.ow + m.ow / 2;
                light += (out[at] & 0xFFu) / 255.0;
            }
            lo = std::min(lo, light / each);
            hi = std::max(hi, light / each);
        }
    }
    EXPECT_GT(lo, 0.88) << (columns ? "columns" : "rows");
    EXPECT_LT(hi, 1.12) << (columns ? "columns" : "rows");
}

TEST_P(Presented, EverySourceRowGetsTheSameHeight) {
    open_for(GetParam());
    expect_even_lines(*this, GetParam(), false);
}

TEST_P(Presented, EverySourceColumnGetsTheSameWidth) {
    open_for(GetParam());
    expect_even_lines(*this, GetParam(), true);
}

std::string screen_name(const ::testing::TestParamInfo<ScreenCase>& info) {
    const ScreenCase& m = info.param;
    return std::to_string(m.w) + "x" + std::to_string(m.h) + "in" + std::to_string(m.ow) + "x" +
           std::to_string(m.oh) + (m.mode == ScaleMode::Fill ? "Filled" : "WholeNumbers");
}

constexpr ScaleMode kFill = ScaleMode::Fill;
constexpr ScaleMode kWhole = ScaleMode::Integer;

INSTANTIATE_TEST_SUITE_P(Modes, Presented,
                         ::testing::Values(ScreenCase{640, 350, true, 1280, 960, kWhole},
                                           ScreenCase{640, 350, true, 1300, 1000, kWhole},
                                           ScreenCase{320, 200, true, 1280, 960, kWhole},
                                           ScreenCase{640, 200, true, 1280, 960, kWhole},
                                           ScreenCase{720, 348, true, 1280, 1024, kWhole},
                                           ScreenCase{640, 350, true, 1300, 1000, kFill},
                                           ScreenCase{720, 348, true, 1280, 1024, kFill}),
                         screen_name);

// The screens that are no whole multiple of 640 x 480 (2560 x 1440 is, at
// full height), in both modes; the 4:3 modes filled on them too.
INSTANTIATE_TEST_SUITE_P(WideScreens, Presented,
                         ::testing::Values(ScreenCase{640, 480, false, 1366, 768, kFill},
                                           ScreenCase{640, 480, false, 1920, 1200, kFill},
                                           ScreenCase{640, 480, false, 2560, 1440, kFill},
                                           ScreenCase{640, 480, false, 3840, 2160, kFill},
                                           ScreenCase{640, 480, false, 1366, 768, kWhole},
                                           ScreenCase{640, 480, false, 1920, 1200, kWhole},
                                           ScreenCase{640, 480, false, 3840, 2160, kWhole},
                                           ScreenCase{640, 350, true, 1366, 768, kFill},
                                           ScreenCase{640, 350, true, 1920, 1200, kFill},
                                           ScreenCase{720, 348, true, 2560, 1440, kFill},
                                           ScreenCase{320, 200, true, 3840, 2160, kFill}),
                         screen_name);

class SharpColumns : public Presented {};

// In integer mode the 4:3 modes' width is a whole multiple, so every output
// column shows one source column unblended.
TEST_P(SharpColumns, ColumnsStaySharp) {
    const ScreenCase m = GetParam();
    open_for(m);
    TestFrame t(m.w, m.h, true);
    t.f.argb[1] = pack_argb(63, 63, 63);
    for (int y = 0; y < m.h; ++y) {
        for (int x = 1; x < m.w; x += 2) {
            t.set(x, y, 1);
        }
    }
    const std::vector<std::uint32_t> out = draw(t);
    const ScalePlan p = scale_plan(m.w, m.h, true, m.ow, m.oh, m.mode);
    int wrong = 0;
    for (int y = p.dst.y; y < p.dst.y + p.dst.h; ++y) {
        for (int x = p.dst.x; x < p.dst.x + p.dst.w; ++x) {
            const std::uint32_t want = ((x - p.dst.x) / p.kx) % 2 == 1 ? 0xFFFFFFu : 0u;
            if ((out[static_cast<std::size_t>(y) * m.ow + x] & 0xFFFFFFu) != want) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SharpColumns,
                         ::testing::Values(ScreenCase{640, 350, true, 1280, 960, kWhole},
                                           ScreenCase{640, 350, true, 1300, 1000, kWhole},
                                           ScreenCase{320, 200, true, 1280, 960, kWhole},
                                           ScreenCase{640, 200, true, 1280, 960, kWhole},
                                           ScreenCase{720, 348, true, 1280, 1024, kWhole},
                                           ScreenCase{640, 350, true, 1366, 768, kWhole}),
                         screen_name);

}  // namespace
