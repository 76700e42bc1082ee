// Entry point of the page: the program's, with its end passed to exit. Once
// the program has waited, it runs on from the browser's event loop
// (Asyncify), where Emscripten's run time no longer sees main return; exit
// ends the run time, which tells the page (Module.onExit).
#include <cstdlib>

#include "app/cubic.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
    std::exit(program_run([&] { return cubic_main(argc, argv); }));
}
