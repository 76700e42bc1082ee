// Demo mode left alone for three full cycles of the seven pictures, in
// virtual time on the headless back end: the pictures come in order, each
// wait erases the grid after ten seconds and moves on after twenty, memory
// stays flat, and Esc, Esc still ends the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/cubic.h"
#include "common/state.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/program.h"
#include "support/screen.h"

#if defined(__SANITIZE_ADDRESS__)
#define C3_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define C3_SANITIZED 1
#endif
#endif

namespace {

// Under the sanitizers, and without optimisation, 21 pictures at 640 x 480
// take minutes: there a wide, low screen keeps each picture quick and the
// caption clear of the cube. The sanitizers' allocator keeps freed memory in
// quarantine, so the peak resident size means nothing there and the memory
// check runs only in the optimised build without them.
#if defined(C3_SANITIZED) || !defined(__OPTIMIZE__)
constexpr int w = 400, h = 120;
constexpr bool kMemCheck = false;
#else
constexpr int w = 640, h = 480;
constexpr bool kMemCheck = true;
#endif

constexpr int kCycles = 3;
constexpr int kPictures = 7 * kCycles;
constexpr std::uint64_t kTenSeconds = 10000;
constexpr std::uint8_t kEscKey = 27;
constexpr int kCaptionW = 6 * 8;  // "Bild n"

using Strip = std::vector<std::uint8_t>;

Strip caption_strip() {
    Strip s;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < kCaptionW; ++x) {
            s.push_back(screen_pixel(x, y));
        }
    }
    return s;
}

// What the caption strip shows for "Bild 1" ... "Bild 7" (index 0: nothing).
std::vector<Strip> caption_refs() {
    open_graph(w, h);
    std::vector<Strip> refs{caption_strip()};
    for (int n = 1; n <= 7; ++n) {
        CLEARDEVICE();
        SETCOLOR(10);
        OUTTEXTXY(0, 0, "Bild " + std::to_string(n));
        refs.push_back(caption_strip());
    }
    CLOSEGRAPH();
    return refs;
}

// Peak resident size so far, in kB.
long peak_kb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

// No pixel outside the area of the cube (columns VX0 ... VX0 + 2 PLEN - 2,
// rows from 3 down) is lit, and some pixel inside it is.
bool only_the_volume() {
    const int left = once_state.layout.VX0;
    const int right = once_state.layout.VX0 + 2 * once_state.layout.PLEN - 2;
    bool inside = false;
    for (int y = 0; y < screen_height(); ++y) {
        for (int x = 0; x < screen_width(); ++x) {
            if (screen_pixel(x, y) == 0) {
                continue;
            }
            if (x < left || x > right || y < 3) {
                return false;
            }
            inside = true;
        }
    }
    return inside;
}

struct Seen {
    std::uint64_t at;
    int caption;  // 1 ... 7, 0 for none, -1 for anything else
};

TEST(Soak, ThreeDemoCyclesInOrderWithTheGridErasedHalfwayAndFlatMemory) {
    const std::vector<Strip> refs = caption_refs();
    reset_program();
    screen_custom(w, h);

    std::vector<Seen> seen;
    std::vector<bool> erasedclean;  // per erase: only the volume left on the screen
    int started = 0;
    long peakfirst = 0, peaklast = 0;
    // Every keyboard poll and delay looks at the caption; its changes drive
    // the run: D during the first drawing (so that the first wait already
    // defaults to A), and Esc, Esc at the first poll of picture 22, the first
    // stopping the drawing and the second ending the program.
    headless_on_poll([&](std::uint64_t now) {
        const Strip strip = caption_strip();
        int caption = -1;
        for (std::size_t n = 0; n < refs.size(); ++n) {
            if (refs[n] == strip) {
                caption = static_cast<int>(n);
            }
        }
        if (!seen.empty() && seen.back().caption == caption) {
            return;
        }
        seen.push_back({now, caption});
        if (caption == 0 && started > 0) {
            erasedclean.push_back(only_the_volume());
        }
        if (caption <= 0) {
            return;
        }
        ++started;
        if (started == 1) {
            key_push('D');
        } else if (started == 7 + 1) {
            peakfirst = peak_kb();
        } else if (started == kPictures + 1) {
            peaklast = peak_kb();
            key_push(kEscKey);
            key_push(kEscKey);
        }
    });
    static char name[] = "cubic3d";
    char* argv[] = {name, nullptr};
    const int code = headless_run([&argv] { return cubic_main(1, argv); });
    headless_on_poll({});

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(run_state.DEMOON);
    EXPECT_TRUE(headless_bells().empty());
    EXPECT_EQ(headless_close_count(), 1);

    // Blank at start-up; then each picture's caption, and nothing once the
    // grid is erased; picture 22 (preset 1 again) only begins.
    std::vector<int> want{0};
    for (int p = 0; p < kPictures; ++p) {
        want.push_back(p % 7 + 1);
        want.push_back(0);
    }
    want.push_back(1);
    std::vector<int> got;
    for (const Seen& s : seen) {
        got.push_back(s.caption);
    }
    ASSERT_EQ(got, want);

    // The beeps end at b; the grid goes at b + 10 s, the next caption comes
    // at b + 20 s.
    std::vector<std::uint64_t> beepends;
    const std::vector<HeadlessTone>& tones = headless_tones();
    for (std::size_t i = 1; i < tones.size(); ++i) {
        if (tones[i - 1].hz == 440 && tones[i].hz == 0) {
            beepends.push_back(tones[i].at_ms);
        }
    }
    ASSERT_EQ(beepends.size(), static_cast<std::size_t>(kPictures + 1));
    for (int p = 0; p < kPictures; ++p) {
        SCOPED_TRACE("picture " + std::to_string(p + 1));
        const std::uint64_t beep = beepends[static_cast<std::size_t>(p)];
        EXPECT_EQ(seen[static_cast<std::size_t>(2 * p + 2)].at, beep + kTenSeconds);
        EXPECT_EQ(seen[static_cast<std::size_t>(2 * p + 3)].at, beep + 2 * kTenSeconds);
    }
    EXPECT_EQ(erasedclean, std::vector<bool>(kPictures, true));

    if (kMemCheck) {
        ASSERT_GT(peakfirst, 0) << "no VmHWM in /proc/self/status";
        EXPECT_LE(peaklast - peakfirst, 1024)
            << "peak resident size after the first cycle " << peakfirst << " kB, after the third "
            << peaklast << " kB";
    }
}

}  // namespace
