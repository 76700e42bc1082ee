#include "platform/console.h"

#include <gtest/gtest.h>

#include <vector>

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

// The queue holds 15 keys as the PC's keyboard buffer does, an extended key
// counting as one; each key that does not fit rings the bell and is lost,
// its scan code with it. Esc and Ctrl-C always fit, in their place.
TEST(KeyQueue, HoldsFifteenKeysAndAlwaysEscAndCtrlC) {
    constexpr int kRead = -1;  // a step that reads one code
    struct QueueCase {
        const char* what;
        std::vector<int> steps;  // codes pushed, or kRead
        std::vector<int> read;   // the codes read, then all that is left
        std::size_t bells;
    };
    // n keys 'a', 'b', ... in order, or their codes read.
    const auto letters = [](int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) {
            v.push_back('a' + i);
        }
        return v;
    };
    const auto join = [](std::vector<std::vector<int>> parts) {
        std::vector<int> v;
        for (const auto& p : parts) {
            v.insert(v.end(), p.begin(), p.end());
        }
        return v;
    };
    std::vector<int> fifteen_extended;
    for (int i = 0; i < 15; ++i) {
        fifteen_extended.insert(fifteen_extended.end(), {0, 59 + i});
    }
    const QueueCase cases[] = {
        {"fifteen fit", letters(15), letters(15), 0},
        {"the sixteenth and seventeenth do not", letters(17), letters(15), 2},
        {"extended keys count once", join({fifteen_extended, {0, 80}}), fifteen_extended, 1},
        {"an extended key that does not fit goes whole", join({letters(15), {0, 72, 0, 80}}),
         letters(15), 2},
        {"a key read makes room", join({letters(15), {kRead, 'z'}}), join({letters(15), {'z'}}), 0},
        {"Esc fits a full queue", join({letters(15), {27}}), join({letters(15), {27}}), 0},
        {"Ctrl-C fits a full queue", join({letters(16), {3}}), join({letters(15), {3}}), 1},
        {"so do several", join({letters(15), {27, 'y', 3, 27}}), join({letters(15), {27, 3, 27}}),
         1},
        {"a full queue with Esc in it is full", join({letters(14), {27, 'y'}}),
         join({letters(14), {27}}), 1},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        headless_reset();
        std::vector<int> got;
        for (const int step : c.steps) {
            if (step == kRead) {
                got.push_back(READKEY());
            } else {
                key_push(static_cast<std::uint8_t>(step));
            }
        }
        while (KEYPRESSED()) {
            got.push_back(READKEY());
        }
        EXPECT_EQ(got, c.read);
        EXPECT_EQ(headless_bells().size(), c.bells);
    }
}
