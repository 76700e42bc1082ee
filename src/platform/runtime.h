// Run time: arguments, the heap block, program end. Called by start-up and
// shut-down.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Remember the command line; called first by the program's entry point.
void runtime_args(int argc, char** argv);
// Argument n (1 = first), empty when there is none.
std::string param_str(int n);
// A heap block of size bytes; when it cannot be had, one line on stderr
// ("cubic3d: out of memory (32768 bytes for the coverage snapshot)", what
// naming the block) and the program ends with exit code 203.
void* get_mem(std::size_t size, std::string_view what = "a heap block");
// Return a block from get_mem.
void free_mem(void* p);
// Tests: the next get_mem fails.
void runtime_fail_next_alloc();
// How the program ends from wherever it is: halt lets the back end leave the
// screen and throws ProgramEnd, which unwinds to the entry point, where
// program_run catches it and returns its code. It is no std::exception, so
// that nothing on the way can mistake it for an error of its own; nothing
// but program_run and the headless back end's headless_run catches it.
struct ProgramEnd {
    int code;
};
// End the program with an exit code; does not return.
[[noreturn]] void halt(int code);
// Run fn, the program, and return its exit code: fn's result, or the code
// of a halt inside it. The entry points (main) run the program with it.
int program_run(const std::function<int()>& fn);
