/*
 * Overwrites four global state objects with value-initialised ones, including the
 * once_state.threads setting.
 */
#include "testing/state_reset.h"

#include "common/state.h"

void state_reset() {
    once_state = OnceState{};
    picture_state = PictureState{};
    sweep_state = SweepState{};
    run_state = RunState{};
}
