// What the platform core offers its back ends beyond the program's own
// interface: a reset to the state of a freshly started program, and the
// system's local time of day.
#pragma once

#include <cstdint>

// Graphics closed (the back end is not called), no custom screen size,
// pending GRAPHRESULT code GROK.
void graph_reset();
// The next get_mem succeeds again; no command line.
void runtime_reset();
// An empty key queue, no console line failed.
void console_reset();
// Presentation not held.
void present_reset();
// All of the platform core at once: graph_reset, runtime_reset, console_reset,
// strip_reset, panel_reset and present_reset.
void core_reset();

// The local time of day from the system's clock, in hundredths of a second
// since midnight, 0 ... 8 639 999 (a leap second counts as the last
// hundredths of its minute): GETTIME's source for back ends with a real
// clock.
std::int32_t local_time_of_day();
