// The keyboard wait used everywhere, and the demo switch.
#pragma once

#include <cstdint>

constexpr int TIMDEMO = 10;  // demo timeout in seconds: 1000 idle polls of 10 ms

// Wait for a key and hand it back in run_state.CH; in demo mode, ten seconds
// without a key hand back def.
void GETCH(std::uint8_t def);
// What DEMOTOGG does with the demo label at the bottom left. The values are
// the original mode numbers; a value below 0 erases as Erase does, and one
// above 2 redraws as Redraw does.
enum class DemoToggMode : std::int16_t {
    Erase = 0,   // erase the label
    Redraw = 1,  // erase the label and draw it again unchanged
    Switch = 2,  // erase the label, switch DEMOON, draw the new label
};

void DEMOTOGG(DemoToggMode mode);
