// Entry point of cubic3d.
#include "app/cubic.h"

int main(int argc, char** argv) {
    return cubic_main(argc, argv);
}
