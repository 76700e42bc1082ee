// Unattended runs: the whole program in demo mode on the headless back end,
// with the ten-second defaults of the command waits timed in virtual time.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/state.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "support/progrun.h"
#include "support/screen.h"

namespace {

// A small screen keeps every picture quick to draw; the caption's strip at the
// top left stays clear of the cube.
constexpr int w = 400;
constexpr int h = 120;
constexpr int kCaptionW = 48;  // "Bild n": 6 characters of 8 x 8

constexpr std::uint8_t kEscKey = 27;
constexpr std::uint64_t kTenSeconds = 10000;

std::vector<std::uint8_t> caption_strip() {
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < kCaptionW; ++x) {
            strip.push_back(screen_pixel(x, y));
        }
    }
    return strip;
}

// What the caption strip shows from moment to moment: 0 blank, n the caption
// "Bild n", -1 anything else.
struct CaptionWatch {
    std::vector<std::vector<std::uint8_t>> refs;  // refs[n]: "Bild n"; refs[0]: blank
    struct Seen {
        std::uint64_t at;
        int caption;
    };
    std::vector<Seen> seen;

    // The reference strips, drawn on a screen of their own before the run.
    CaptionWatch() {
        open_graph(w, h);
        refs.push_back(caption_strip());
        for (int n = 1; n <= 7; ++n) {
            CLEARDEVICE();
            SETCOLOR(10);
            OUTTEXTXY(0, 0, "Bild " + std::to_string(n));
            refs.push_back(caption_strip());
        }
        CLOSEGRAPH();
    }

    int name(const std::vector<std::uint8_t>& strip) const {
        for (std::size_t n = 0; n < refs.size(); ++n) {
            if (refs[n] == strip) {
                return static_cast<int>(n);
            }
        }
        return -1;
    }

    // Records every change of the strip, seen at each poll of the keyboard
    // or delay; onchange runs at the poll that first sees a new caption.
    void Install(std::function<void(int)> onchange = {}) {
        headless_on_poll([this, onchange](std::uint64_t now) {
            const int caption = name(caption_strip());
            if (seen.empty() || seen.back().caption != caption) {
                seen.push_back({now, caption});
                if (onchange) {
                    onchange(caption);
                }
            }
        });
    }

    // When the strip first showed this caption after `after`.
    std::uint64_t first(int caption, std::uint64_t after = 0) const {
        for (const Seen& s : seen) {
            if (s.caption == caption && s.at >= after) {
                return s.at;
            }
        }
        ADD_FAILURE() << "caption " << caption << " never seen after " << after;
        return 0;
    }

    std::vector<int> sequence() const {
        std::vector<int> names;
        for (const Seen& s : seen) {
            names.push_back(s.caption);
        }
        return names;
    }
};

// The ends of the end-of-picture beeps (NOSOUND after a 440 Hz tone).
std::vector<std::uint64_t> beep_ends() {
    std::vector<std::uint64_t> ends;
    const std::vector<HeadlessTone>& t = headless_tones();
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i - 1].hz == 440 && t[i].hz == 0) {
            ends.push_back(t[i].at_ms);
        }
    }
    return ends;
}

// Demo mode switched on in the first command wait, then no key: picture 2
// runs unattended. Ten seconds after its beep the default A erases the grid
// and the caption with it; ten more seconds and the default Enter starts
// picture 3.
TEST(Demo, TwentySecondsFromTheBeepToTheNextPictureWithTheGridErasedHalfway) {
    CaptionWatch watch;
    screen_custom(w, h);
    headless_key(1, 'D');
    headless_key(35000, kEscKey);  // in the first wait after picture 3
    watch.Install();
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    headless_on_poll({});

    const std::vector<std::uint64_t> beeps = beep_ends();
    ASSERT_EQ(beeps.size(), 3u);
    const std::uint64_t erased = watch.first(0, watch.first(2));
    EXPECT_EQ(erased - beeps[1], kTenSeconds);
    EXPECT_EQ(watch.first(3) - beeps[1], 2 * kTenSeconds);
    // Picture 2 showed its caption until the erase; the screen stayed clear
    // of it until picture 3.
    const std::vector<int> expected = {0, 1, 2, 0, 3};
    std::vector<int> sequence = watch.sequence();
    if (sequence.size() > expected.size() && sequence.back() == 0) {
        sequence.pop_back();  // graphics closed at the end
    }
    EXPECT_EQ(sequence, expected);
    EXPECT_TRUE(run_state.DEMOON);
    EXPECT_TRUE(headless_bells().empty());
}

// D answers the first wait after picture 1, so the next wait already defaults
// to Enter: ten seconds later picture 2 follows and the grid of picture 1 is
// never erased.
TEST(Demo, DAsTheFirstKeyMakesTheNextWaitDefaultToEnter) {
    CaptionWatch watch;
    screen_custom(w, h);
    headless_key(1, 'D');
    headless_key(12000, kEscKey);  // in the first wait after picture 2
    watch.Install();
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    headless_on_poll({});

    const std::vector<std::uint64_t> beeps = beep_ends();
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_EQ(watch.first(2) - beeps[0], kTenSeconds);
    std::vector<int> sequence = watch.sequence();
    if (sequence.size() > 3 && sequence.back() == 0) {
        sequence.pop_back();
    }
    EXPECT_EQ(sequence, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(run_state.DEMOON);
}

// Esc during a drawing in demo mode only stops the drawing; the unattended
// sequence follows and the program goes on to the next picture.
TEST(Demo, ADrawingStoppedByEscGoesOnToTheNextPicture) {
    CaptionWatch watch;
    screen_custom(w, h);
    headless_key(1, 'D');
    headless_key(35000, kEscKey);  // in the first wait after picture 3
    // Esc at the first key poll of picture 2's drawing.
    bool pressed = false;
    watch.Install([&pressed](int caption) {
        if (caption == 2 && !pressed) {
            key_push(kEscKey);
            pressed = true;
        }
    });
    EXPECT_EQ(run_cubic({"cubic3d"}), 0);
    headless_on_poll({});

    ASSERT_TRUE(pressed);
    const std::vector<std::uint64_t> beeps = beep_ends();
    ASSERT_EQ(beeps.size(), 3u);
    // The drawing took the Esc, so the command wait after it saw no key: its
    // A and Enter defaults came as without the stop, and picture 3 followed.
    EXPECT_EQ(beeps[1] - watch.first(2), 50u);
    EXPECT_EQ(watch.first(0, watch.first(2)) - beeps[1], kTenSeconds);
    EXPECT_EQ(watch.first(3) - beeps[1], 2 * kTenSeconds);
    EXPECT_EQ(run_state.PICNUM, 4);
}

}  // namespace
