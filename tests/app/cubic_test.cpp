#include "app/cubic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/progrun.h"
#include "common/state.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "support/screen.h"

namespace {

// A small screen keeps every picture quick to draw: PLEN 58, the cube from
// column 142 on, clear of the caption and the bottom text row's left end.
constexpr int W = 400;
constexpr int H = 120;

void SMALLSCREEN() {
    HLRESET();
    SCRCUSTOM(W, H);
}

// The picture number at every end-of-picture beep.
struct BEEPWATCH {
    std::vector<std::int16_t> pictures;
    std::vector<std::vector<std::uint8_t>> screens;
    std::size_t seen = 0;
    void Install() {
        HLONPOLL([this](std::uint64_t) {
            const auto& t = HLTONES();
            if (t.size() != seen && t.back().hz == 440) {
                pictures.push_back(RUN.PICNUM);
                screens.push_back(SCREENNOW());
            }
            seen = t.size();
        });
    }
};

// The caption's strip of a screen: 6 characters of 8 x 8.
std::vector<std::uint8_t> CAPTIONSTRIP(const std::vector<std::uint8_t>& s) {
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 48; ++x) {
            strip.push_back(s[static_cast<std::size_t>(y * W + x)]);
        }
    }
    return strip;
}

std::vector<std::uint8_t> CAPTIONOF(int n) {
    CLEARDEVICE();
    SETCOLOR(10);
    OUTTEXTXY(0, 0, "Bild " + std::to_string(n));
    return CAPTIONSTRIP(SCREENNOW());
}

TEST(CUBICMAIN, CyclesThroughTheSevenPicturesAndEndsOnEscOrCtrlC) {
    for (const std::uint8_t last : {std::uint8_t{27}, std::uint8_t{3}}) {
        SCOPED_TRACE(last == 27 ? "Esc" : "Ctrl-C");
        SMALLSCREEN();
        for (int k = 1; k <= 7; ++k) {
            HLKEY(1000u * static_cast<unsigned>(k), 13);
        }
        HLKEY(8000, last);
        BEEPWATCH watch;
        watch.Install();
        EXPECT_EQ(RUNCUBIC({"cubic3d"}), 0);
        HLONPOLL({});
        EXPECT_EQ(watch.pictures, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 1}));
        EXPECT_EQ(HLCLOSECOUNT(), 1);
        EXPECT_FALSE(HLGRAPHOPEN());
        EXPECT_EQ(ONCE.AHIDOLDPTR, nullptr);
        EXPECT_TRUE(HLCONSOLE().empty());
        // Each picture shows its own caption until the end.
        ASSERT_EQ(watch.screens.size(), 8u);
        OPENGRAPH(W, H);
        for (std::size_t i = 0; i < watch.screens.size(); ++i) {
            EXPECT_EQ(CAPTIONSTRIP(watch.screens[i]), CAPTIONOF(watch.pictures[i]))
                << "pass " << i + 1;
        }
        CLOSEGRAPH();
    }
}

TEST(CUBICMAIN, BeepsFor50msAt440HzAfterEveryPicture) {
    SMALLSCREEN();
    HLKEY(1000, 13);
    HLKEY(2000, 13);
    HLKEY(3000, 27);
    EXPECT_EQ(RUNCUBIC({"cubic3d"}), 0);
    const std::vector<HLTONE>& t = HLTONES();
    ASSERT_EQ(t.size(), 6u);
    for (std::size_t i = 0; i < t.size(); i += 2) {
        EXPECT_EQ(t[i].hz, 440);
        EXPECT_EQ(t[i + 1].hz, 0);
        EXPECT_EQ(t[i + 1].at_ms - t[i].at_ms, 50u);
    }
    EXPECT_TRUE(HLBELLS().empty());
}

TEST(CUBICMAIN, RefusedKeysRingTheBellAndTheWaitGoesOn) {
    SMALLSCREEN();
    // x, a digit, Backspace, Tab, a lower-case letter without a command, then
    // the command letters in both cases, which ring nothing.
    const std::vector<std::uint8_t> refused = {'x', '5', 8, 9, 'q', '+', 127};
    const std::vector<std::uint8_t> commands = {'A', 'a', 'T', 't'};
    std::uint64_t at = 1000;
    std::vector<std::uint64_t> refused_at;
    for (std::uint8_t k : refused) {
        refused_at.push_back(at);
        HLKEY(at, k);
        at += 1000;
    }
    for (std::uint8_t k : commands) {
        HLKEY(at, k);
        at += 1000;
    }
    HLKEY(at, 27);
    EXPECT_EQ(RUNCUBIC({"cubic3d"}), 0);
    const std::vector<std::uint64_t>& bells = HLBELLS();
    ASSERT_EQ(bells.size(), refused.size());
    for (std::size_t i = 0; i < bells.size(); ++i) {
        EXPECT_GE(bells[i], refused_at[i]);
        EXPECT_LT(bells[i], refused_at[i] + 1000);
    }
    // All in the wait after the first picture.
    EXPECT_EQ(HLTONES().size(), 2u);
    EXPECT_EQ(RUN.PICNUM, 2);
}

TEST(CUBICMAIN, AErasesTheCaptionInEitherCase) {
    for (const std::uint8_t key : {std::uint8_t{'A'}, std::uint8_t{'a'}}) {
        SCOPED_TRACE(static_cast<char>(key));
        SMALLSCREEN();
        HLKEY(1000, key);
        HLKEY(2000, 27);
        std::vector<std::uint8_t> before, after;
        HLONPOLL([&](std::uint64_t now) {
            if (now >= 500 && now < 1000) {
                before = SCREENNOW();
            } else if (now >= 1500 && now < 2000) {
                after = SCREENNOW();
            }
        });
        EXPECT_EQ(RUNCUBIC({"cubic3d"}), 0);
        HLONPOLL({});
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(after.empty());
        EXPECT_GT(COUNTCOLOUR(before, W, 0, 0, 48, 8, 10), 0);
        EXPECT_EQ(COUNTCOLOUR(after, W, 0, 0, 48, 8, 0), 48 * 8);
        EXPECT_TRUE(HLBELLS().empty());
    }
}

TEST(CUBICMAIN, THidesTheTimeLineInEitherCase) {
    for (const std::uint8_t key : {std::uint8_t{'T'}, std::uint8_t{'t'}}) {
        SCOPED_TRACE(static_cast<char>(key));
        SMALLSCREEN();
        HLKEY(1000, key);
        HLKEY(2000, key);
        HLKEY(3000, 27);
        std::vector<std::uint8_t> before, once, twice;
        HLONPOLL([&](std::uint64_t now) {
            if (now >= 500 && now < 1000) {
                before = SCREENNOW();
            } else if (now >= 1500 && now < 2000) {
                once = SCREENNOW();
            } else if (now >= 2500 && now < 3000) {
                twice = SCREENNOW();
            }
        });
        EXPECT_EQ(RUNCUBIC({"cubic3d"}), 0);
        HLONPOLL({});
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(once.empty());
        // The bottom text row, left of the cube.
        EXPECT_GT(COUNTCOLOUR(before, W, 0, H - 8, 128, H, 10), 0);
        EXPECT_EQ(COUNTCOLOUR(once, W, 0, H - 8, 128, H, 0), 128 * 8);
        // The caption stays, and a second T changes nothing.
        EXPECT_GT(COUNTCOLOUR(once, W, 0, 0, 48, 8, 10), 0);
        EXPECT_EQ(once, twice);
        EXPECT_TRUE(HLBELLS().empty());
    }
}

// A key pressed while the first picture is drawn only stops the drawing: the
// beep sounds and the command wait starts as after a finished picture.
TEST(CUBICMAIN, KeyDuringDrawingStopsOnlyTheDrawing) {
    struct StopCase {
        std::uint8_t during;
        std::vector<std::int16_t> pictures;  // at each beep
    };
    const StopCase cases[] = {{27, {1}}, {3, {1}}, {13, {1, 2}}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.during));
        SMALLSCREEN();
        // After Esc or Ctrl-C a second Esc ends the program; after Enter a
        // second Enter draws the next picture.
        if (c.during == 13) {
            HLKEY(5000, 13);
            HLKEY(6000, 27);
        } else {
            HLKEY(5000, 27);
        }
        bool pushed = false;
        BEEPWATCH watch;
        HLONPOLL([&](std::uint64_t) {
            const auto& t = HLTONES();
            if (!pushed && RUN.PICNUM == 1 && t.empty()) {
                KEYPUSH(c.during);
                pushed = true;
            }
            if (t.size() != watch.seen && t.back().hz == 440) {
                watch.pictures.push_back(RUN.PICNUM);
            }
            watch.seen = t.size();
        });
        EXPECT_EQ(RUNCUBIC({"cubic3d"}), 0);
        HLONPOLL({});
        EXPECT_TRUE(pushed);
        EXPECT_EQ(watch.pictures, c.pictures);
        // The first beep comes before any scripted key: the drawing did stop.
        ASSERT_FALSE(HLTONES().empty());
        EXPECT_LT(HLTONES()[0].at_ms, 5000u);
        EXPECT_GE(HLNOW(), 5000u);
        EXPECT_EQ(HLCLOSECOUNT(), 1);
    }
}

TEST(CUBICMAIN, HelpAndVersion) {
    HLRESET();
    EXPECT_EQ(RUNCUBIC({"cubic3d", "--version"}), 0);
    EXPECT_EQ(HLCONSOLE(), std::vector<std::string>{"cubic3d 1.0.0"});
    EXPECT_EQ(SCRWIDTH(), 0);

    HLRESET();
    EXPECT_EQ(RUNCUBIC({"cubic3d", "--help"}), 0);
    std::string text;
    for (const std::string& line : HLCONSOLE()) {
        text += line + "\n";
    }
    EXPECT_EQ(text.rfind("Usage: cubic3d [DRIVERDIR]", 0), 0u) << text;
    for (const char* word : {"CUBIC3D_ADAPTER=vga|ega|cga|herc", "CUBIC3D_WINDOW=1", "Enter", "Esc",
                             "Space", "DRIVERDIR"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(SCRWIDTH(), 0);
    EXPECT_EQ(HLCLOSECOUNT(), 0);
}

}  // namespace
