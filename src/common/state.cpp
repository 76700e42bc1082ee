#include "common/state.h"

OnceState once_state;
PictureState picture_state;
SweepState sweep_state;
RunState run_state;
