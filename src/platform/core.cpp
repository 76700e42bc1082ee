// The platform core back to the state of a freshly started program.
#include "platform/core.h"

#include "platform/console.h"

void core_reset() {
    graph_reset();
    runtime_reset();
    console_reset();
    present_reset();
}
