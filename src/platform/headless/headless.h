// The headless back end: a key script played in virtual time, a virtual
// clock, recorded tones and bells, and the screen as PNG. Used by the tests,
// the benchmarks and the render tool. Everything here runs on the calling
// thread; there is no real waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Back to a fresh machine: virtual time 0 ms, time of day 12:00:00.00, no
// scripted keys, no recorded sounds, a display available, graphics closed,
// and the program-wide state of a program that has just started.
void HLRESET();

// The time of day at virtual time 0, in hundredths of a second since midnight.
void HLSETTIMEOFDAY(std::int32_t hundredths);
// Virtual milliseconds since HLRESET.
std::uint64_t HLNOW();
// With on, GETTIME reads the real local time of day instead of the virtual
// clock (the render tool shows the real drawing time); HLRESET turns it off.
void HLREALCLOCK(bool on);

// Script: the key code becomes available at virtual time at_ms (or at once
// when that has passed). An extended key is two codes: 0, then its scan code.
void HLKEY(std::uint64_t at_ms, std::uint8_t code);
void HLKEYS(std::uint64_t at_ms, const std::vector<std::uint8_t>& codes);
// Scripted keys not yet delivered into the key queue.
std::size_t HLPENDINGKEYS();

// When the program waits beyond this virtual time (default: 1 hour after the
// last scripted key), the run is stopped as stalled (HLRUN returns HLSTALLED).
void HLSETLIMIT(std::uint64_t at_ms);
constexpr int HLSTALLED = -1000;

// Whether INITGRAPH finds a display (false makes it fail with -2).
void HLSETDISPLAY(bool available);

struct HLTONE {
    std::uint64_t at_ms;  // virtual time of SOUND or NOSOUND
    std::uint16_t hz;     // 0 for NOSOUND
};
const std::vector<HLTONE>& HLTONES();
// Bells rung, with their virtual times.
const std::vector<std::uint64_t>& HLBELLS();
// Lines written with CONSOLELINE.
const std::vector<std::string>& HLCONSOLE();

// Run fn (typically the program's entry point) and return its exit code:
// what HALT was given, fn's own result, or HLSTALLED. Outside HLRUN, HALT
// ends the process with its code, and a stalled wait throws
// std::runtime_error.
int HLRUN(const std::function<int()>& fn);

// Called on every DELAY, READKEY wait and KEYPRESSED poll, with the virtual
// time; tests use it to look at the screen at given moments. Empty to clear.
void HLONPOLL(std::function<void(std::uint64_t now_ms)> fn);

// Whether graphics are open (between INITGRAPH and CLOSEGRAPH).
bool HLGRAPHOPEN();
// How often CLOSEGRAPH was called since HLRESET.
int HLCLOSECOUNT();

// Write the screen as an indexed PNG (see png/png.h); false with a message on failure.
bool HLSAVEPNG(const std::string& path, std::string& error);
