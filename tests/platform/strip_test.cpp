#include "platform/strip.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/screen.h"
#include "support/program.h"
#include "support/screen.h"

namespace {

// The strip's text has the glyphs OUTTEXTXY draws, line by line, 10 rows
// apart with a margin of 4 pixels and 1 row; text beyond the width is cut.
TEST(Strip, ShowsItsLinesInTheScreenFont) {
    open_graph(640, 480);
    strip_set({"Re a 0.25", "", "escape count 11"});
    EXPECT_EQ(strip_height(), 30);
    const std::vector<std::uint8_t> mask = strip_mask(100);
    ASSERT_EQ(mask.size(), 100u * 30u);
    for (const auto& [line, text] : {std::pair{0, "Re a 0.25"}, std::pair{2, "escape count 11"}}) {
        CLEARDEVICE();
        SETCOLOR(15);
        OUTTEXTXY(4, static_cast<std::int16_t>(10 * line + 1), text);
        for (int y = 10 * line; y < 10 * line + 10; ++y) {
            for (int x = 0; x < 100; ++x) {
                EXPECT_EQ(mask[static_cast<std::size_t>(y * 100 + x)],
                          screen_pixel(x, y) != 0 ? 1 : 0)
                    << x << "," << y;
            }
        }
    }
    for (std::size_t i = 1000; i < 2000; ++i) {
        EXPECT_EQ(mask[i], 0) << "the empty line";
    }
    CLOSEGRAPH();
    const std::uint64_t v = strip_version();
    strip_set({"Re a 0.25", "", "escape count 11"});
    EXPECT_EQ(strip_version(), v) << "the same lines are no change";
}

// Wheel turns reach the key queue only while explore mode asks for them.
TEST(Strip, WheelTurnsAreKeysOnlyWhenAskedFor) {
    reset_program();
    pointer_wheel(2);
    EXPECT_FALSE(KEYPRESSED());
    pointer_input(true);
    pointer_wheel(2);
    pointer_wheel(-1);
    std::vector<std::uint8_t> got;
    while (KEYPRESSED()) {
        got.push_back(READKEY());
    }
    EXPECT_EQ(got, (std::vector<std::uint8_t>{0, kWheelUp, 0, kWheelUp, 0, kWheelDown}));
    pointer_moved(PointerAt{3, 4});
    EXPECT_EQ(pointer_at(), (PointerAt{3, 4}));
    reset_program();
    EXPECT_FALSE(pointer_at());
    EXPECT_TRUE(strip_lines().empty());
}

// The button's events come in order, a drag's moves taken together into
// the latest place; a press off the picture is none, and a release off it
// is where the pointer last was on it. Without pointer input, nothing.
TEST(Strip, TheButtonsEventsInOrder) {
    reset_program();
    pointer_moved(PointerAt{1, 2});
    pointer_button(true);
    EXPECT_FALSE(pointer_event_waiting());
    pointer_input(true);
    pointer_button(true);
    pointer_moved(PointerAt{3, 4});
    pointer_moved(PointerAt{5, 6});
    pointer_moved(std::nullopt);
    pointer_button(false);
    pointer_button(false);
    using K = PointerEvent::Kind;
    std::vector<PointerEvent> got;
    while (std::optional<PointerEvent> e = pointer_event()) {
        got.push_back(*e);
    }
    EXPECT_EQ(got, (std::vector<PointerEvent>{
                       {K::Press, {1, 2}}, {K::Drag, {5, 6}}, {K::Release, {5, 6}}}));
    pointer_button(true);
    pointer_button(false);
    EXPECT_FALSE(pointer_event_waiting()) << "pressed off the picture";
    pointer_moved(PointerAt{7, 8});
    pointer_button(true);
    pointer_moved(PointerAt{9, 9});
    pointer_button(false);
    pointer_button(true);
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Press, {7, 8}}));
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Drag, {9, 9}}));
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Release, {9, 9}}));
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Press, {9, 9}}));
    EXPECT_FALSE(pointer_event());
    pointer_cancel();
    EXPECT_EQ(pointer_event(), (PointerEvent{K::Cancel, {9, 9}}));
    pointer_cancel();
    EXPECT_FALSE(pointer_event()) << "nothing pressed to take back";
    reset_program();
    EXPECT_FALSE(pointer_input_on());
    EXPECT_FALSE(pointer_event_waiting());
}

}  // namespace
