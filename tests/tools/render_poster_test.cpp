// The render tool's posters as a child process: the PNG against the same
// poster drawn here with the reference slice, at 256 against the program's
// own picture, the captions at a multiple of the font, and what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/consts.h"
#include "params/getparams.h"
#include "params/picture.h"
#include "params/picture_file.h"
#include "platform/canvas.h"
#include "render/axis.h"
#include "render/poster.h"
#include "support/child.h"
#include "support/png_read.h"
#include "support/render_run.h"

namespace {

namespace fs = std::filesystem;

class RenderPoster : public RenderRun {};

// The rows above the time line, which shows the drawing's real time and
// is scale text rows high.
std::vector<std::uint8_t> above_time_line(const std::vector<std::uint8_t>& pix, int w, int h,
                                          int scale) {
    return {pix.begin(), pix.begin() + static_cast<std::ptrdiff_t>(w) * (h - 9 * scale)};
}

}  // namespace

// 384 samples a side on 772 x 772: caption, grid and the picture as the
// reference draws them here, one sample at a time.
TEST_F(RenderPoster, EqualsTheReferenceDrawnHere) {
    const child::Result r = run({"--picture", "4", "--size", "772x772", "--samples", "384",
                                 "--threads", "3", "--output", "p.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    int w = 0, h = 0;
    const std::vector<std::uint8_t> got = png_indices(dir + "/p.png", w, h);
    ASSERT_EQ(w, 772);
    ASSERT_EQ(h, 772);

    const Picture pic = make_picture(preset(4), screen_layout(771, 771, kPosterMax));
    ASSERT_EQ(pic.layout.PLEN, 384);
    CanvasImage want(772, 772);
    canvas_text(want.canvas(), COLAXIS, 0, 0, "Bild 4");
    axis_draw(pic, want.canvas());
    PosterBuffers maps(pic.layout.PLEN);
    draw_poster_by(poster_reference_slice, pic, maps, want.canvas());
    EXPECT_TRUE(above_time_line(got, w, h, 1) == above_time_line(want.pix, w, h, 1));
}

// --samples 256 is the program's own cube: the same PNG as without it.
TEST_F(RenderPoster, At256IsTheProgramsPicture) {
    ASSERT_EQ(run({"--picture", "2", "--size", "1024x768", "--output", "a.png"}).exit, 0);
    ASSERT_EQ(
        run({"--picture", "2", "--size", "1024x768", "--samples", "256", "--output", "b.png"}).exit,
        0);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> a = png_indices(dir + "/a.png", w, h);
    const std::vector<std::uint8_t> b = png_indices(dir + "/b.png", w, h);
    ASSERT_EQ(a.size(), 1024u * 768u);
    EXPECT_TRUE(above_time_line(a, w, h, 1) == above_time_line(b, w, h, 1));
}

// auto on 1100 x 1100, which holds 548 samples a side, takes 514 of
// picture 4 (its edge has 6144 units: 514 samples step by [11.95] = 12 and
// span 513 * 12 = 6156, one step more; 515 to 548 stray further): the
// texts at twice the font, the caption at the top left and the time line
// 18 rows from the bottom.
TEST_F(RenderPoster, AutoScalesTheTextsWithTheCube) {
    const child::Result r = run({"--picture", "4", "--size", "1100x1100", "--samples", "auto",
                                 "--stats", "--output", "p.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Whole slices of 514 x 514 samples (the pattern skips some).
    const std::size_t at = r.out.find("samples: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(std::stoull(r.out.substr(at + 9)) % (514ull * 514), 0u) << r.out;
    int w = 0, h = 0;
    const std::vector<std::uint8_t> got = png_indices(dir + "/p.png", w, h);
    ASSERT_EQ(got.size(), 1100u * 1100u);
    // The texts' cells at the left, where the grid does not reach.
    CanvasImage caption(96, 16), zeit(112, 16);
    canvas_text(caption.canvas(), COLAXIS, 0, 0, "Bild 4", 2);
    canvas_text(zeit.canvas(), COLAXIS, 0, 0, "Zeit = ", 2);
    const auto cell = [&](int x0, int y0, int cw) {
        std::vector<std::uint8_t> c;
        for (int y = y0; y < y0 + 16; ++y) {
            const auto row = got.begin() + static_cast<std::ptrdiff_t>(y) * 1100 + x0;
            c.insert(c.end(), row, row + cw);
        }
        return c;
    };
    EXPECT_TRUE(cell(0, 0, 96) == caption.pix);
    EXPECT_TRUE(cell(0, 1100 - 18, 112) == zeit.pix);
}

// A poster that cannot be drawn: exit 2, one line, nothing written.
TEST_F(RenderPoster, RefusesWhatCannotBeDrawn) {
    // Re a from 7.875 (32256 units) over an edge of 405 units: 256 samples
    // a side step by 2 and end at 32256 + 510, inside 16 bits; 257 reach
    // 32256 + 512 = 32768, 8 itself.
    PictureParams edge = preset(1);
    edge.XBEG_R = Units{32256};
    edge.LEN_R = Units{405};
    edge.YBEG_R = Units{0};
    edge.ZBEG_R = Units{0};
    ASSERT_FALSE(picture_range_fault(edge).has_value());
    std::ofstream(dir + "/edge.toml") << picture_file_text(std::vector<PictureParams>{edge});
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        // Picture 5's edge of 0.07 is 287 units: 288 samples would step by
        // [0.997] = 1 and span 287, past the edge.
        {{"--picture", "5", "--size", "1200x1200", "--samples", "288", "--output", "p.png"},
         "cubic3d-render: picture 5 has an edge of 287 fixed-point units (4096 = 1): 288 samples "
         "a side would lie closer than one unit; --samples takes at most 287 for it\n"},
        {{"--pictures", "edge.toml", "--picture", "1", "--size", "1300x1300", "--samples", "400",
          "--output", "p.png"},
         "cubic3d-render: picture 1 leaves the 16-bit range with 257 samples a side, within "
         "the 400 of the poster: Re a reaches 8.0\n"},
        {{"--picture", "1", "--samples", "300", "--output", "p.png"},
         "cubic3d-render: --samples 300 needs a screen of at least 604x604 pixels (--size WxH); "
         "640x480 holds 238 samples a side\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const child::Result r = run(c.args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"edge.toml"});
}
