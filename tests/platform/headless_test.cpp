#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "common/state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace {

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override { HLRESET(); }
};

struct TIMETYP {
    std::uint16_t H, M, S, C;
};

TIMETYP NOWTIME() {
    TIMETYP t{};
    GETTIME(t.H, t.M, t.S, t.C);
    return t;
}

}  // namespace

TEST_F(HeadlessTest, DelayAdvancesVirtualTimeAndTheClock) {
    EXPECT_EQ(HLNOW(), 0u);
    TIMETYP t = NOWTIME();
    EXPECT_EQ(t.H, 12);
    EXPECT_EQ(t.M, 0);
    EXPECT_EQ(t.S, 0);
    EXPECT_EQ(t.C, 0);
    DELAY(1234);
    EXPECT_EQ(HLNOW(), 1234u);
    t = NOWTIME();
    EXPECT_EQ(t.S, 1);
    EXPECT_EQ(t.C, 23);
    // Ten minutes of virtual time take no real time.
    for (int i = 0; i < 60000; ++i) {
        DELAY(10);
    }
    EXPECT_EQ(HLNOW(), 601234u);
    t = NOWTIME();
    EXPECT_EQ(t.M, 10);
    EXPECT_EQ(t.S, 1);
}

TEST_F(HeadlessTest, TimeOfDayWrapsAtMidnight) {
    HLSETTIMEOFDAY(24 * 360000 - 50);  // 23:59:59.50
    TIMETYP t = NOWTIME();
    EXPECT_EQ(t.H, 23);
    EXPECT_EQ(t.M, 59);
    EXPECT_EQ(t.S, 59);
    EXPECT_EQ(t.C, 50);
    DELAY(700);
    t = NOWTIME();
    EXPECT_EQ(t.H, 0);
    EXPECT_EQ(t.M, 0);
    EXPECT_EQ(t.S, 0);
    EXPECT_EQ(t.C, 20);
}

TEST_F(HeadlessTest, ScriptedKeysArriveAtTheirTime) {
    HLKEY(100, 'a');
    HLKEYS(250, {0, 59});
    EXPECT_EQ(HLPENDINGKEYS(), 3u);
    EXPECT_FALSE(KEYPRESSED());
    DELAY(99);
    EXPECT_FALSE(KEYPRESSED());
    DELAY(1);
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_TRUE(KEYPRESSED());  // nothing taken
    EXPECT_EQ(READKEY(), 'a');
    EXPECT_FALSE(KEYPRESSED());
    DELAY(200);
    EXPECT_EQ(HLPENDINGKEYS(), 0u);
    EXPECT_EQ(READKEY(), 0);  // an extended key: 0, then its scan code
    EXPECT_EQ(READKEY(), 59);
    EXPECT_EQ(HLNOW(), 300u);
}

TEST_F(HeadlessTest, ReadKeyJumpsToTheNextScriptedKey) {
    HLKEY(5000, 'x');
    HLKEY(2000, 'w');  // scripted out of order, delivered in time order
    HLKEY(2000, 'v');
    EXPECT_EQ(READKEY(), 'w');
    EXPECT_EQ(HLNOW(), 2000u);
    EXPECT_EQ(READKEY(), 'v');
    EXPECT_EQ(READKEY(), 'x');
    EXPECT_EQ(HLNOW(), 5000u);
    // A key scripted for a time that has passed is there at once.
    HLKEY(10, 'y');
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_EQ(READKEY(), 'y');
    EXPECT_EQ(HLNOW(), 5000u);
}

TEST_F(HeadlessTest, WaitingForAKeyThatNeverComesStalls) {
    HLKEY(10, 'a');
    EXPECT_EQ(HLRUN([] {
                  READKEY();
                  READKEY();
                  return 0;
              }),
              HLSTALLED);
    EXPECT_EQ(HLNOW(), 10u);
    EXPECT_THROW(READKEY(), std::runtime_error);
}

TEST_F(HeadlessTest, DelayBeyondTheLimitStalls) {
    // Default: one hour after the last scripted key.
    HLKEY(1000, 'a');
    EXPECT_EQ(HLRUN([] {
                  for (;;) {
                      DELAY(10000);
                  }
                  return 0;
              }),
              HLSTALLED);
    EXPECT_EQ(HLNOW(), 1000u + 3600000u);
    HLRESET();
    HLSETLIMIT(500);
    HLKEY(800, 'z');
    EXPECT_EQ(HLRUN([] {
                  DELAY(400);
                  DELAY(400);
                  return 7;
              }),
              HLSTALLED);
    HLRESET();
    HLSETLIMIT(500);
    HLKEY(800, 'z');
    EXPECT_EQ(HLRUN([] { return static_cast<int>(READKEY()); }), HLSTALLED);
}

TEST_F(HeadlessTest, RunReturnsTheHaltCodeOrTheResult) {
    EXPECT_EQ(HLRUN([] { return 5; }), 5);
    EXPECT_EQ(HLRUN([] {
                  HALT(255);
                  return 1;
              }),
              255);
    // Nested runs unwind to the innermost.
    EXPECT_EQ(HLRUN([] {
                  return HLRUN([] {
                             HALT(3);
                             return 0;
                         }) +
                         10;
              }),
              13);
}

TEST_F(HeadlessTest, HaltOutsideARunEndsTheProcess) {
    EXPECT_EXIT(HALT(42), ::testing::ExitedWithCode(42), "");
}

TEST_F(HeadlessTest, TonesBellsAndConsoleLinesAreRecorded) {
    SOUND(440);
    DELAY(50);
    NOSOUND();
    BELL();
    CONSOLELINE("Fehler: -2 bei Graphic - INIT");
    ASSERT_EQ(HLTONES().size(), 2u);
    EXPECT_EQ(HLTONES()[0].at_ms, 0u);
    EXPECT_EQ(HLTONES()[0].hz, 440);
    EXPECT_EQ(HLTONES()[1].at_ms, 50u);
    EXPECT_EQ(HLTONES()[1].hz, 0);
    EXPECT_EQ(HLBELLS(), std::vector<std::uint64_t>{50});
    EXPECT_EQ(HLCONSOLE(), std::vector<std::string>{"Fehler: -2 bei Graphic - INIT"});
    HLRESET();
    EXPECT_TRUE(HLTONES().empty());
    EXPECT_TRUE(HLBELLS().empty());
    EXPECT_TRUE(HLCONSOLE().empty());
    CONSOLELINE("again");
    EXPECT_EQ(HLCONSOLE().size(), 1u);
}

// A tool whose stdout carries a picture sends the console text to stderr.
TEST_F(HeadlessTest, ConsoleLinesGoToStderrWhenStdoutCarriesData) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CONSOLETOSTDERR(true);
    CONSOLELINE("Fehler: -2 bei Graphic - INIT");
    CONSOLETOSTDERR(false);
    CONSOLELINE("back");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "Fehler: -2 bei Graphic - INIT\n");
    EXPECT_EQ(out, "back\n");
}

TEST_F(HeadlessTest, PollHookSeesEveryWaitWithItsTime) {
    std::vector<std::uint64_t> seen;
    HLONPOLL([&seen](std::uint64_t now) { seen.push_back(now); });
    HLKEY(300, 'k');
    KEYPRESSED();
    DELAY(20);
    READKEY();
    HLONPOLL({});
    DELAY(5);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 20, 300}));
}

TEST_F(HeadlessTest, ResetEmptiesQueueScriptAndProgramState) {
    HLKEY(0, 'a');
    HLKEY(100, 'b');
    KEYPRESSED();
    KEYPUSH('c');
    RUN.PICNUM = 5;
    DELAY(50);
    HLRESET();
    EXPECT_EQ(HLNOW(), 0u);
    EXPECT_EQ(HLPENDINGKEYS(), 0u);
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(RUN.PICNUM, 0);
}
