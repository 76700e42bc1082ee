// Entry point of cubic3d.
#include "app/cubic.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
    return program_run([&] { return cubic_main(argc, argv); });
}
