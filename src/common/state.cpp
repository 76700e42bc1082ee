#include "common/state.h"

OnceState once_state;
PictureState picture_state;
SweepState sweep_state;
RunState run_state;

void state_reset() {
    once_state = OnceState{};
    picture_state = PictureState{};
    sweep_state = SweepState{};
    run_state = RunState{};
}
