/*
 * Checks the simulated machine that other tests run on: a clock that moves only as the program
 * waits, keys scripted for given times, and records of tones, bells and console lines. DELAY moves
 * the clock ahead and READKEY jumps it to the next scripted key; a wait that cannot end, or that
 * passes the time limit, becomes a stall. headless_run turns a halt or a stall into a return
 * value, so endings can be tested without leaving the process. All of this state is global, and
 * headless_reset starts it afresh before a test.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "common/state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "support/program_end.h"

namespace {

// Resets before a test and not after it, so whatever a test leaves behind lasts until the next
// set-up.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override { headless_reset(); }
};

// Hours, minutes, seconds and hundredths, in the order in which GETTIME fills them.
struct Time {
    std::uint16_t h, m, s, c;
};

Time now_time() {
    Time t{};
    GETTIME(t.h, t.m, t.s, t.c);
    return t;
}

}  // namespace

TEST_F(HeadlessTest, DelayAdvancesVirtualTimeAndTheClock) {
    EXPECT_EQ(headless_now(), 0u);
    Time t = now_time();
    EXPECT_EQ(t.h, 12);
    EXPECT_EQ(t.m, 0);
    EXPECT_EQ(t.s, 0);
    EXPECT_EQ(t.c, 0);
    // 1234 ms are 1 s and 23 hundredths; the remaining 4 ms are cut off, not rounded.
    DELAY(1234);
    EXPECT_EQ(headless_now(), 1234u);
    t = now_time();
    EXPECT_EQ(t.s, 1);
    EXPECT_EQ(t.c, 23);
    // Ten minutes of virtual time take no real time.
    for (int i = 0; i < 60000; ++i) {
        DELAY(10);
    }
    // 1234 + 60000 * 10 ms, which the clock shows as 10 minutes and 1 second after noon. The odd
    // milliseconds are kept across the many small delays.
    EXPECT_EQ(headless_now(), 601234u);
    t = now_time();
    EXPECT_EQ(t.m, 10);
    EXPECT_EQ(t.s, 1);
}

TEST_F(HeadlessTest, TimeOfDayWrapsAtMidnight) {
    // The argument counts hundredths of a second since midnight; a day has 24 * 360000 of them.
    headless_set_time_of_day(24 * 360000 - 50);  // 23:59:59.50
    Time t = now_time();
    EXPECT_EQ(t.h, 23);
    EXPECT_EQ(t.m, 59);
    EXPECT_EQ(t.s, 59);
    EXPECT_EQ(t.c, 50);
    // 70 hundredths on top of 59.50 s pass midnight by 20 hundredths.
    DELAY(700);
    t = now_time();
    EXPECT_EQ(t.h, 0);
    EXPECT_EQ(t.m, 0);
    EXPECT_EQ(t.s, 0);
    EXPECT_EQ(t.c, 20);
}

TEST_F(HeadlessTest, ScriptedKeysArriveAtTheirTime) {
    headless_key(100, 'a');
    // The two bytes of an extended key count as two keys, hence three pending below.
    headless_keys(250, {0, 59});
    EXPECT_EQ(headless_pending_keys(), 3u);
    EXPECT_FALSE(KEYPRESSED());
    DELAY(99);
    EXPECT_FALSE(KEYPRESSED());
    DELAY(1);
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_TRUE(KEYPRESSED());  // nothing taken
    EXPECT_EQ(READKEY(), 'a');
    EXPECT_FALSE(KEYPRESSED());
    DELAY(200);
    // Pending means still in the script. Both bytes came due at 250 and now wait to be read, so
    // the count is 0 before READKEY takes them.
    EXPECT_EQ(headless_pending_keys(), 0u);
    EXPECT_EQ(READKEY(), 0);  // an extended key: 0, then its scan code
    EXPECT_EQ(READKEY(), 59);
    // 100 + 200 ms: reading keys that are already waiting takes no time.
    EXPECT_EQ(headless_now(), 300u);
}

TEST_F(HeadlessTest, ReadKeyJumpsToTheNextScriptedKey) {
    headless_key(5000, 'x');
    headless_key(2000, 'w');  // scripted out of order, delivered in time order
    headless_key(2000, 'v');
    // With nothing waiting, READKEY moves the clock to the earliest scripted time. Of the two keys
    // at 2000, the one scripted first comes first.
    EXPECT_EQ(READKEY(), 'w');
    EXPECT_EQ(headless_now(), 2000u);
    EXPECT_EQ(READKEY(), 'v');
    EXPECT_EQ(READKEY(), 'x');
    EXPECT_EQ(headless_now(), 5000u);
    // A key scripted for a time that has passed is there at once.
    headless_key(10, 'y');
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_EQ(READKEY(), 'y');
    EXPECT_EQ(headless_now(), 5000u);
}

TEST_F(HeadlessTest, WaitingForAKeyThatNeverComesStalls) {
    headless_key(10, 'a');
    // The first READKEY takes the key at 10 ms; the second finds the script empty and would wait
    // for ever, so the run ends with the stall code.
    EXPECT_EQ(headless_run([] {
                  READKEY();
                  READKEY();
                  return 0;
              }),
              kHeadlessStalled);
    EXPECT_EQ(headless_now(), 10u);
    // With no headless_run around it, the same stall reaches the caller as an exception.
    EXPECT_THROW(READKEY(), std::runtime_error);
}

TEST_F(HeadlessTest, DelayBeyondTheLimitStalls) {
    // Default: one hour after the last scripted key.
    headless_key(1000, 'a');
    EXPECT_EQ(headless_run([] {
                  // Ends only through the stall. After 360 delays the clock is at 3600000; the
                  // next would reach 3610000 but stops at the limit of 3601000, as checked below.
                  for (;;) {
                      DELAY(10000);
                  }
                  return 0;
              }),
              kHeadlessStalled);
    EXPECT_EQ(headless_now(), 1000u + 3600000u);
    headless_reset();
    // A limit set explicitly is not extended by a later key: 800 stays out of reach.
    headless_set_limit(500);
    headless_key(800, 'z');
    // The first delay ends at 400, within the limit; the second would end at 800, so the 7 is not
    // returned.
    EXPECT_EQ(headless_run([] {
                  DELAY(400);
                  DELAY(400);
                  return 7;
              }),
              kHeadlessStalled);
    headless_reset();
    headless_set_limit(500);
    headless_key(800, 'z');
    // The limit also holds for the jump READKEY makes to a scripted key.
    EXPECT_EQ(headless_run([] { return static_cast<int>(READKEY()); }), kHeadlessStalled);
}

TEST_F(HeadlessTest, RunReturnsTheHaltCodeOrTheResult) {
    EXPECT_EQ(headless_run([] { return 5; }), 5);
    // halt does not return, so its code is the result and not the 1 after it.
    EXPECT_EQ(headless_run([] {
                  halt(255);
                  return 1;
              }),
              255);
    // Nested runs unwind to the innermost.
    EXPECT_EQ(headless_run([] {
                  // The inner run catches the halt and returns 3, and the outer function goes on
                  // to add 10. Had the halt unwound both runs, the result would be 3.
                  return headless_run([] {
                             halt(3);
                             return 0;
                         }) +
                         10;
              }),
              13);
}

// Outside headless_run, halt unwinds to the entry point's program_run,
// which returns its code.
TEST_F(HeadlessTest, HaltOutsideARunUnwindsToTheEntryPoint) {
    EXPECT_EQ(program_run([] {
                  halt(42);
                  return 0;
              }),
              42);
    EXPECT_EQ(program_run([] { return 7; }), 7);
    // Run in a child process, to check that the code becomes the real exit status.
    EXPECT_EXIT(end_as_program([] { halt(42); }), ::testing::ExitedWithCode(42), "");
}

TEST_F(HeadlessTest, TonesBellsAndConsoleLinesAreRecorded) {
    SOUND(440);
    DELAY(50);
    NOSOUND();
    bell();
    console_line("Fehler: -2 bei Graphic - INIT");
    // Must hold before the elements are indexed, so the test stops here if it fails.
    ASSERT_EQ(headless_tones().size(), 2u);
    EXPECT_EQ(headless_tones()[0].at_ms, 0u);
    EXPECT_EQ(headless_tones()[0].hz, 440);
    // NOSOUND is recorded as a tone of 0 Hz, which gives the end of the tone before.
    EXPECT_EQ(headless_tones()[1].at_ms, 50u);
    EXPECT_EQ(headless_tones()[1].hz, 0);
    EXPECT_EQ(headless_bells(), std::vector<std::uint64_t>{50});
    EXPECT_EQ(headless_console(), std::vector<std::string>{"Fehler: -2 bei Graphic - INIT"});
    headless_reset();
    EXPECT_TRUE(headless_tones().empty());
    EXPECT_TRUE(headless_bells().empty());
    EXPECT_TRUE(headless_console().empty());
    console_line("again");
    EXPECT_EQ(headless_console().size(), 1u);
}

// A tool whose stdout carries a picture sends the console text to stderr.
TEST_F(HeadlessTest, ConsoleLinesGoToStderrWhenStdoutCarriesData) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console_to_stderr(true);
    console_line("Fehler: -2 bei Graphic - INIT");
    // Turning the switch off sends the next line to stdout again, so each stream ends up with
    // exactly one line.
    console_to_stderr(false);
    console_line("back");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "Fehler: -2 bei Graphic - INIT\n");
    EXPECT_EQ(out, "back\n");
}

TEST_F(HeadlessTest, PollHookSeesEveryWaitWithItsTime) {
    std::vector<std::uint64_t> seen;
    // The hook refers to a local vector, so it has to be removed before the test returns;
    // otherwise a later wait would write to a vector that is gone.
    headless_on_poll([&seen](std::uint64_t now) { seen.push_back(now); });
    headless_key(300, 'k');
    KEYPRESSED();
    DELAY(20);
    READKEY();
    headless_on_poll({});
    DELAY(5);
    // KEYPRESSED polls at 0, DELAY at its end, READKEY after its jump to the key. The last DELAY
    // is missing because the hook was already removed.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 20, 300}));
}

// The back end's reset is its own: the program's state stays as it was.
TEST_F(HeadlessTest, ResetEmptiesQueueAndScriptAndLeavesProgramState) {
    headless_key(0, 'a');
    headless_key(100, 'b');
    // Looking for a key moves the one due at 0 from the script to the queue. With key_push adding
    // another and 'b' not due until 100, both queue and script hold something when the reset
    // comes.
    KEYPRESSED();
    key_push('c');
    run_state.PICNUM = 5;
    DELAY(50);
    headless_reset();
    EXPECT_EQ(headless_now(), 0u);
    EXPECT_EQ(headless_pending_keys(), 0u);
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(run_state.PICNUM, 5);
}
