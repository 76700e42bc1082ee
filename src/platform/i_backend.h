// What a back end supplies to the platform core. Each executable links
// exactly one back end (sdl or headless), which defines these functions.
// The core calls them; nothing else does.
#pragma once

#include <cstdint>

// INITGRAPH: open the screen for a w x h framebuffer whose pixels are not
// square when nonsquare (shown at 4:3); GROK, or GRNOTDETECTED when no
// display can be had.
std::int16_t I_OPEN(int w, int h, bool nonsquare);
// CLOSEGRAPH: close the screen. Every CLOSEGRAPH calls it, also when the
// screen is closed already (then there is nothing to close).
void I_CLOSE();
// KEYPRESSED: handle pending window and input events (keys go to KEYPUSH),
// present a changed framebuffer; does not block.
void I_POLL();
// READKEY with an empty queue: block until an event arrives, then handle it.
void I_WAIT();
// DELAY: wait ms milliseconds (virtual time in the headless back end).
void I_DELAY(std::uint16_t ms);
// SOUND and NOSOUND (hz = 0).
void I_TONE(std::uint16_t hz);
// The bell.
void I_BELL();
// GETTIME: hundredths of a second since local midnight, 0 ... 8 639 999.
std::int32_t I_TIMEOFDAY();
// HALT: leave the program with an exit code.
[[noreturn]] void I_HALT(int code);
