// Console: keyboard, speaker, console text. Called by the program at any
// time; the keyboard is polled, there are no callbacks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// A key is waiting (nothing taken).
bool KEYPRESSED();
// The next key, waiting for one; an extended key arrives as 0, then its PC scan code.
std::uint8_t READKEY();
// Wait until a key is waiting (true, nothing taken) or the clock_ms clock
// reaches until_ms (false, also when a key came just then), with no
// polling in between.
bool key_wait_until(std::uint64_t until_ms);
// The clock of key_wait_until: milliseconds from a fixed moment (virtual
// time in the headless back end).
std::uint64_t clock_ms();
// Wait ms milliseconds.
void DELAY(std::uint16_t ms);
// Start a tone of hz hertz on the speaker; NOSOUND stops it.
void SOUND(std::uint16_t hz);
void NOSOUND();
// The bell: a short tone; nothing is printed.
void bell();
// One line of console text on stdout, or where console_to_stderr sent it (a
// newline is added).
void console_line(std::string_view line);
// Why a line of console text could not be written (the system's reason, of
// the first such line), empty when every line got through.
std::string console_write_failure();
// Write text to a stream and flush it: false, with the system's reason,
// when not all of it got through (a full disk, a closed standard output).
bool write_text(std::FILE* to, std::string_view text, std::string& reason);
// Called by a tool whose standard output carries data, before start-up:
// console text goes to stderr (true) or back to stdout (false).
void console_to_stderr(bool on);

// Called by back ends: append a key code to the key queue, which holds at
// most 15 keys (an extended key, 0 and its scan code, is one) and rings the
// bell for a key that does not fit; Esc (27) and Ctrl-C (3) always fit.
void key_push(std::uint8_t code);
// Called by back ends and tests: empty the key queue.
void key_clear();
// Called by back ends: a function that also gets every console_line line
// (the headless back end records them); nullptr for none.
using ConsoleTap = void (*)(std::string_view line);
void console_tap(ConsoleTap tap);
