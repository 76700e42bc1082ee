// Placeholder: the picture cycle is being written.
#include "app/cubic.h"

int CUBICMAIN(int, char**) { return 0; }
