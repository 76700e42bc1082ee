#include "common/state.h"

ONCETYP ONCE;
PICTYP PIC;
SWEEPTYP SWEEP;
RUNTYP RUN;

void STATERESET() {
    ONCE = ONCETYP{};
    PIC = PICTYP{};
    SWEEP = SWEEPTYP{};
    RUN = RUNTYP{};
}
