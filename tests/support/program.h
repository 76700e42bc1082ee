// A fresh program for tests: the headless machine reset, and the program-wide
// state of a program that has just started.
#pragma once

#include "common/state.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "testing/state_reset.h"

// The back end's reset (headless_reset) and the program's state back to its
// start. A run that stalled or halted inside headless_run never reached
// PROGEXIT: its snapshot block is returned before the state is forgotten.
inline void reset_program() {
    if (once_state.AHIDOLDPTR != nullptr) {
        free_mem(once_state.AHIDOLDPTR);
    }
    state_reset();
    headless_reset();
}
