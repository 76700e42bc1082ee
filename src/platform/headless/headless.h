// The headless back end: a key script played in virtual time, a virtual
// clock, recorded tones and bells, and the screen as PNG. Used by the tests,
// the benchmarks and the render tool. Everything here runs on the calling
// thread; there is no real waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/strip.h"

// Back to a fresh machine: virtual time 0 ms, time of day 12:00:00.00, no
// scripted keys, no recorded sounds, a display available, graphics closed,
// and the platform core as at start-up. The program's own state is left
// alone.
void headless_reset();

// The time of day at virtual time 0, in hundredths of a second since midnight.
void headless_set_time_of_day(std::int32_t hundredths);
// Virtual milliseconds since headless_reset.
std::uint64_t headless_now();
// With on, GETTIME reads the real local time of day instead of the virtual
// clock (the render tool shows the real drawing time); headless_reset turns it off.
void headless_real_clock(bool on);

// Script: the key code becomes available at virtual time at_ms (or at once
// when that has passed). An extended key is two codes: 0, then its scan code.
void headless_key(std::uint64_t at_ms, std::uint8_t code);
void headless_keys(std::uint64_t at_ms, const std::vector<std::uint8_t>& codes);
// Script: the pointer moves to at (nothing: off the picture), or the wheel
// turns (platform/strip.h), at virtual time at_ms, in order with the keys.
void headless_pointer(std::uint64_t at_ms, std::optional<PointerAt> at);
void headless_wheel(std::uint64_t at_ms, int turns);
// Script: the pointer's button goes down or up where the pointer is.
void headless_button(std::uint64_t at_ms, bool down);
// Scripted keys (and pointer events) not yet delivered into the key queue.
std::size_t headless_pending_keys();

// When the program waits beyond this virtual time (default: 1 hour after the
// last scripted key), the run is stopped as stalled (headless_run returns kHeadlessStalled).
void headless_set_limit(std::uint64_t at_ms);
constexpr int kHeadlessStalled = -1000;

// How long the display would show a frame (default 16667 us, 60 Hz).
void headless_set_refresh_us(std::int32_t us);

// What the program last gave the back end to share (backend_share_view).
std::string headless_shared_view();

// Whether INITGRAPH finds a display (false makes it fail with -2).
void headless_set_display(bool available);

struct HeadlessTone {
    std::uint64_t at_ms;  // virtual time of SOUND or NOSOUND
    std::uint16_t hz;     // 0 for NOSOUND
};
const std::vector<HeadlessTone>& headless_tones();
// Bells rung, with their virtual times.
const std::vector<std::uint64_t>& headless_bells();
// Lines written with console_line.
const std::vector<std::string>& headless_console();

// Run fn (typically the program's entry point) and return its exit code:
// what halt was given, fn's own result, or kHeadlessStalled: program_run
// with the stall as one more way to end. Outside headless_run a stalled wait
// throws std::runtime_error.
int headless_run(const std::function<int()>& fn);

// Called on every DELAY, READKEY wait and KEYPRESSED poll, with the virtual
// time; tests use it to look at the screen at given moments. Empty to clear.
void headless_on_poll(std::function<void(std::uint64_t now_ms)> fn);

// What a window would show: the screen_version of the framebuffer when it
// was last shown (by a poll, a wait or a pause while presentation is not
// held, or by screen_show), and how often it was shown on request.
std::uint64_t headless_shown_version();
int headless_present_count();

// Whether graphics are open (between INITGRAPH and CLOSEGRAPH).
bool headless_graph_open();
// How often CLOSEGRAPH was called since headless_reset.
int headless_close_count();

// Write the screen as an indexed PNG (see png/png.h); false with a message on failure.
bool headless_save_png(const std::string& path, std::string& error);
