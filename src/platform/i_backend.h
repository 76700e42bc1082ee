// What a back end supplies to the platform core. Each executable links
// exactly one back end (sdl, headless or web), which defines these
// functions. The core calls them; nothing else does.
#pragma once

#include <cstdint>

// INITGRAPH: open the screen for a w x h framebuffer whose pixels are not
// square when nonsquare (shown at 4:3); GROK, or GRNOTDETECTED when no
// display can be had.
std::int16_t backend_open(int w, int h, bool nonsquare);
// CLOSEGRAPH: close the screen. Every CLOSEGRAPH calls it, also when the
// screen is closed already (then there is nothing to close).
void backend_close();
// KEYPRESSED: handle pending window and input events (keys go to key_push),
// present a changed framebuffer unless presentation is held
// (platform/present.h); does not block.
void backend_poll();
// READKEY with an empty queue: block until an event arrives, then handle it;
// presents as backend_poll does.
void backend_wait();
// DELAY: wait ms milliseconds (virtual time in the headless back end);
// presents as backend_poll does.
void backend_delay(std::uint16_t ms);
// screen_show, and screen_hold letting go: present the framebuffer now if
// it changed since it was last shown, held or not.
void backend_present();
// SOUND and NOSOUND (hz = 0).
void backend_tone(std::uint16_t hz);
// The bell.
void backend_bell();
// GETTIME: hundredths of a second since local midnight, 0 ... 8 639 999.
std::int32_t backend_time_of_day();
// halt: let go of the screen and the sound before the program ends; halt
// then unwinds to the entry point (runtime.h, ProgramEnd).
void backend_halt();
