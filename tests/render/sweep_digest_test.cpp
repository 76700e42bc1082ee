// Regression guard: the volume of each of the seven pictures at 640 x 480,
// pixel for pixel.
//
// The digests were taken from this sweep at 640 x 480 (PLEN 238) as the test
// below draws: CLEARDEVICE, GETPARAMS, CLEARDEVICE again so that the caption
// is gone, PICTURE; then the FNV-1a 64 hash of the colour indices of rows 0
// ... 470, leaving out the bottom text row where the time line is written.
// The seven pictures were saved as PNG and looked at before the digests were
// recorded (docs/pictures.png shows them with their axis grids). A change of
// a digest means the pictures changed: look at them again before updating it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/fast/orbit.h"
#include "render/sweep.h"
#include "support/drawing.h"
#include "support/program.h"

namespace {

std::uint64_t fnv1a64(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

struct DigestCase {
    std::int16_t picnum;
    std::uint64_t digest;
    std::uint64_t plotted;
};

void PrintTo(const DigestCase& c, std::ostream* os) {
    *os << "picture " << c.picnum;
}

class VolumeDigest : public ::testing::TestWithParam<DigestCase> {};

}  // namespace

// With every orbit kernel this processor runs.
TEST_P(VolumeDigest, MatchesTheRecordedPicture) {
    const DigestCase& c = GetParam();
    for (const OrbitKernel kernel : {OrbitKernel::Fastest, OrbitKernel::Portable, OrbitKernel::Avx2,
                                     OrbitKernel::Wide, OrbitKernel::Pairs}) {
        if (orbit_kernel(kernel) == nullptr) {
            continue;
        }
        SCOPED_TRACE("orbit kernel " + std::to_string(static_cast<int>(kernel)));
        reset_program();
        PROGINIT();
        DrawingContext ctx(on_threads(0, kernel));
        ASSERT_EQ(screen_width(), 640);
        ASSERT_EQ(screen_height(), 480);
        run_state.PICNUM = c.picnum;
        CLEARDEVICE();
        GETPARAMS();
        CLEARDEVICE();
        PICTURE(ctx);

        const SweepStats& st = sweep_stats();
        EXPECT_EQ(st.tested + st.hidden, st.samples);
        EXPECT_EQ(st.plotted, c.plotted);
        const std::size_t rows = static_cast<std::size_t>(GETMAXY() - 8);
        EXPECT_EQ(fnv1a64(screen_pixels(), rows * static_cast<std::size_t>(screen_width())),
                  c.digest)
            << std::hex << "0x"
            << fnv1a64(screen_pixels(), rows * static_cast<std::size_t>(screen_width()));
        PROGEXIT();
    }
}

INSTANTIATE_TEST_SUITE_P(SevenPictures, VolumeDigest,
                         ::testing::Values(DigestCase{1, 0x3d6cbdd53e7da8ccull, 44010},
                                           DigestCase{2, 0xbc5fcd8f845961aeull, 25170},
                                           DigestCase{3, 0x15ab84e1dabd7b0cull, 34983},
                                           DigestCase{4, 0x67d7838b705fbae6ull, 73420},
                                           DigestCase{5, 0x1ab4863c6a0b3539ull, 102045},
                                           DigestCase{6, 0xdc9f893bf91d0b0bull, 84935},
                                           DigestCase{7, 0x5c288a5af772bca4ull, 45951}),
                         [](const auto& info) {
                             return "Picture" + std::to_string(info.param.picnum);
                         });
