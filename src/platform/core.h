// What the platform core offers its back ends beyond the program's own
// interface: a reset to the state of a freshly started program.
#pragma once

// Graphics closed (the back end is not called), no custom screen size,
// pending GRAPHRESULT code GROK.
void graph_reset();
// The next get_mem succeeds again; no command line.
void runtime_reset();
// An empty key queue, no console line failed.
void console_reset();
// All of the platform core at once: graph_reset, runtime_reset and console_reset.
void core_reset();
