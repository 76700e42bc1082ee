#include "support/program.h"

#include <gtest/gtest.h>

#include "app/proginit.h"
#include "common/state.h"
#include "platform/console.h"
#include "platform/headless/headless.h"

namespace {

// The tests' reset of a whole program: the back end's, and the program's
// state of a program that has just started.
TEST(ResetProgram, EmptiesQueueScriptAndProgramState) {
    reset_program();
    headless_key(0, 'a');
    headless_key(100, 'b');
    KEYPRESSED();
    key_push('c');
    run_state.PICNUM = 5;
    DELAY(50);
    reset_program();
    EXPECT_EQ(headless_now(), 0u);
    EXPECT_EQ(headless_pending_keys(), 0u);
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(run_state.PICNUM, 0);
}

// A run that ends inside the program (here a stall in the first wait after
// start-up) leaves the snapshot block taken; the reset returns it and
// forgets it, so that the leak checker finds nothing and the next start-up
// takes a block of its own.
TEST(ResetProgram, ReturnsTheSnapshotBlockOfARunThatNeverEnded) {
    reset_program();
    headless_set_limit(1000);
    EXPECT_EQ(headless_run([] {
                  PROGINIT();
                  return static_cast<int>(READKEY());
              }),
              kHeadlessStalled);
    ASSERT_NE(once_state.AHIDOLDPTR, nullptr);
    reset_program();
    EXPECT_EQ(once_state.AHIDOLDPTR, nullptr);
}

}  // namespace
