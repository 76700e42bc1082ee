#include "support/program.h"

#include <gtest/gtest.h>

#include "app/proginit.h"
#include "common/state.h"
#include "platform/console.h"
#include "platform/headless/headless.h"

namespace {

// The tests' reset of a whole program: the back end's, and the program-wide
// state of a program that has just started.
TEST(ResetProgram, ResetsTheBackEndAndTheProgramState) {
    reset_program();
    key_push('c');
    headless_key(100, 'b');
    DELAY(50);
    run_state.PICNUM = 5;
    run_state.DEMOON = true;
    once_state.threads = 3;
    picture_state.params.ITERMAX = 9;
    sweep_state.DOTSEQ = 0x80;
    reset_program();
    EXPECT_EQ(headless_now(), 0u);
    EXPECT_EQ(headless_pending_keys(), 0u);
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(run_state.PICNUM, 0);
    EXPECT_FALSE(run_state.DEMOON);
    EXPECT_EQ(once_state.threads, 0);
    EXPECT_EQ(picture_state.params.ITERMAX, 0);
    EXPECT_EQ(sweep_state.DOTSEQ, 0);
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
