// For death tests: a statement run as the program's entry point runs the
// program (program_run), so that a halt inside it ends the process with its
// exit code, as the real program ends.
#pragma once

#include <cstdlib>
#include <functional>

#include "platform/runtime.h"

// The exit code when fn returns without ending the program.
constexpr int kProgramWentOn = 99;

[[noreturn]] inline void end_as_program(const std::function<void()>& fn) {
    std::exit(program_run([&] {
        fn();
        return kProgramWentOn;
    }));
}
