// Back to the program-wide state of a program that has just started, for
// tests and benchmarks that run the picture cycle many times in one process.
#pragma once

void state_reset();
