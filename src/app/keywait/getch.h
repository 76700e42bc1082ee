// The keyboard wait used everywhere, and the demo switch.
#pragma once

#include <cstdint>

constexpr int TIMDEMO = 10;  // demo timeout in seconds: 1000 idle polls of 10 ms

// Wait for a key and hand it back in run_state.CH; in demo mode, ten seconds
// without a key hand back def.
void GETCH(std::uint8_t def);
// 0 or below: erase the label; 2: erase, switch DEMOON, draw; other: erase and redraw.
void DEMOTOGG(std::int16_t mode);
