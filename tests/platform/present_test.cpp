// Presentation held and shown on request, as the headless back end records
// it: what a window would show after polls, waits, pauses and requests.
#include "platform/present.h"

#include <gtest/gtest.h>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/state.h"
#include "keywait/getch.h"
#include "params/getparams.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "render/sweep.h"
#include "support/screen.h"

TEST(Present, PollsShowTheDrawingAsItGrowsUnlessHeld) {
    open_graph(320, 200);
    PUTPIXEL(1, 1, 4);
    KEYPRESSED();
    EXPECT_EQ(headless_shown_version(), screen_version());

    screen_hold(true);
    EXPECT_TRUE(screen_held());
    const std::uint64_t before = headless_shown_version();
    PUTPIXEL(2, 2, 4);
    KEYPRESSED();
    DELAY(10);
    EXPECT_EQ(headless_shown_version(), before);  // the old picture stays

    screen_show();  // shown on request, held or not
    EXPECT_EQ(headless_shown_version(), screen_version());
    EXPECT_EQ(headless_present_count(), 1);
    LINE(0, 0, 50, 50);
    KEYPRESSED();
    EXPECT_NE(headless_shown_version(), screen_version());

    screen_hold(false);  // letting go shows what was drawn meanwhile
    EXPECT_FALSE(screen_held());
    EXPECT_EQ(headless_shown_version(), screen_version());
    EXPECT_EQ(headless_present_count(), 2);
    CLOSEGRAPH();
}

// A picture drawn while presentation is held polls after every slice as
// ever, but shows nothing of itself until it is let go.
TEST(Present, APictureDrawnHeldAppearsWhole) {
    reset_program();
    screen_custom(320, 200);
    PROGINIT();
    run_state.PICNUM = 2;
    GETPARAMS();
    KEYPRESSED();
    const std::uint64_t before = screen_version();
    ASSERT_EQ(headless_shown_version(), before);
    int polls = 0;
    headless_on_poll([&](std::uint64_t) { ++polls; });
    screen_hold(true);
    DrawingContext ctx;
    PICTURE(ctx);
    headless_on_poll({});
    EXPECT_GT(polls, 90);
    EXPECT_EQ(headless_shown_version(), before);
    screen_hold(false);
    EXPECT_EQ(headless_shown_version(), screen_version());
    PROGEXIT();
}

// The reset of a fresh machine lets go of a hold.
TEST(Present, ResetLetsGo) {
    screen_hold(true);
    headless_reset();
    EXPECT_FALSE(screen_held());
}
