#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

TEST(KEYQUEUE, KeysComeOutInTheOrderPushed) {
    HLRESET();
    EXPECT_FALSE(KEYPRESSED());
    KEYPUSH(13);
    KEYPUSH(0);
    KEYPUSH(72);
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_EQ(READKEY(), 13);
    EXPECT_EQ(READKEY(), 0);
    EXPECT_EQ(READKEY(), 72);
    EXPECT_FALSE(KEYPRESSED());
    KEYPUSH(27);
    KEYCLEAR();
    EXPECT_FALSE(KEYPRESSED());
}
