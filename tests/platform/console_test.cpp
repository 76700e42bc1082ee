#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

TEST(KeyQueue, KeysComeOutInTheOrderPushed) {
    headless_reset();
    EXPECT_FALSE(KEYPRESSED());
    key_push(13);
    key_push(0);
    key_push(72);
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_EQ(READKEY(), 13);
    EXPECT_EQ(READKEY(), 0);
    EXPECT_EQ(READKEY(), 72);
    EXPECT_FALSE(KEYPRESSED());
    key_push(27);
    key_clear();
    EXPECT_FALSE(KEYPRESSED());
}
