// What the platform core offers its back ends beyond the program's own
// interface: a reset to the state of a freshly started program.
#pragma once

// Graphics closed (the back end is not called), no custom screen size,
// pending GRAPHRESULT code GROK.
void GRAPHRESET();
// The next GETMEM succeeds again; no command line.
void RTRESET();
// All of the platform core at once: GRAPHRESET, RTRESET and an empty key queue.
void CORERESET();
