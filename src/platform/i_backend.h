// What a back end supplies to the platform core. Each executable links
// exactly one back end (sdl, headless or web), which defines these
// functions. The core calls them; nothing else does.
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
// present a changed framebuffer unless presentation is held
// (platform/present.h); does not block.
void backend_poll();
// READKEY with an empty queue, and the keyboard wait: block until an event
// arrives or ms milliseconds have passed (no limit for ms < 0), then handle
// what arrived; presents as backend_poll does. Nothing runs meanwhile: a
// waiting program takes no time.
void backend_wait(std::int32_t ms);
// The clock of the waits: milliseconds from a fixed moment, never falling
// (virtual time in the headless back end).
std::uint64_t backend_ms();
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
// Explore mode's saved views: a back end whose files the user cannot reach
// (the browser page) offers text as a download named name and returns
// true; the others return false, and the program writes the file itself.
bool backend_offer_text(const std::string& name, const std::string& text);
// Explore mode's view as an address's part after "#" (explore/share.h),
// whenever it changed; empty when explore mode ends. The browser page puts
// it into its address, so that the address shares the view; the others
// keep nothing.
void backend_share_view(const std::string& address);
// How long the display shows one frame, in microseconds (16667 at 60 Hz):
// explore mode shows a view whole when it is drawn within that time.
std::int32_t backend_refresh_us();
