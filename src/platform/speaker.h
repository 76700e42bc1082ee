// How the speaker's tones and the bell sound, the same on every back end
// that has sound: square waves, each starting and stopping on a short gain
// ramp so that nothing clicks.
#pragma once

constexpr int kBellHz = 750;
constexpr int kBellMs = 125;
constexpr int kRampMs = 5;
constexpr float kLevel = 0.2f;  // peak of each voice
