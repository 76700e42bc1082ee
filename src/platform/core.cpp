// The platform core back to the state of a freshly started program.
#include "platform/core.h"

#include "platform/console.h"
#include "platform/panel.h"
#include "platform/strip.h"

void core_reset() {
    graph_reset();
    runtime_reset();
    console_reset();
    strip_reset();
    panel_reset();
    present_reset();
}
