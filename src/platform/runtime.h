// Run time: arguments, the heap block, program end. Called by start-up and
// shut-down.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Remember the command line; called first by the program's entry point.
void RTARGS(int argc, char** argv);
// Argument n (1 = first), empty when there is none.
std::string PARAMSTR(int n);
// A heap block of size bytes; when it cannot be had, one line on stderr
// ("cubic3d: out of memory (32768 bytes for the coverage snapshot)", what
// naming the block) and the program ends with exit code 203.
void* GETMEM(std::size_t size, std::string_view what = "a heap block");
// Return a block from GETMEM.
void FREEMEM(void* p);
// Tests: the next GETMEM fails.
void RTFAILNEXTALLOC();
// End the program with an exit code; does not return.
[[noreturn]] void HALT(int code);
