// What a back end supplies to the platform core. Each executable links
// exactly one back end (sdl or headless), which defines these functions.
// The core calls them; nothing else does.
#pragma once

#include <cstdint>
#include <string>

// INITGRAPH: open the screen for a w x h framebuffer whose pixels are not
// square when nonsquare (shown at 4:3); GROK, or GRNOTDETECTED when no
// display can be had.
std::int16_t backend_open(int w, int h, bool nonsquare);
// Why the last backend_open found no display, in the words of the library
// that looked; empty when it has none to give.
std::string backend_open_failure();
// CLOSEGRAPH: close the screen. Every CLOSEGRAPH calls it, also when the
// screen is closed already (then there is nothing to close).
void backend_close();
// KEYPRESSED: handle pending window and input events (keys go to key_push),
// present a changed framebuffer; does not block.
void backend_poll();
// READKEY with an empty queue, and the keyboard wait: block until an event
// arrives or ms milliseconds have passed (no limit for ms < 0), then handle
// what arrived. Nothing runs meanwhile: a waiting program takes no time.
void backend_wait(std::int32_t ms);
// The clock of the waits: milliseconds from a fixed moment, never falling
// (virtual time in the headless back end).
std::uint64_t backend_ms();
// DELAY: wait ms milliseconds (virtual time in the headless back end).
void backend_delay(std::uint16_t ms);
// SOUND and NOSOUND (hz = 0).
void backend_tone(std::uint16_t hz);
// The bell.
void backend_bell();
// GETTIME: hundredths of a second since local midnight, 0 ... 8 639 999.
std::int32_t backend_time_of_day();
// halt: leave the program with an exit code.
[[noreturn]] void backend_halt(int code);
