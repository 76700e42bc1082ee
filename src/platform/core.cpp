// The platform core back to the state of a freshly started program.
#include "platform/core.h"

#include "platform/console.h"

void CORERESET() {
    GRAPHRESET();
    RTRESET();
    KEYCLEAR();
}
