// Placeholder: the slice sweep is being written.
#include "render/sweep.h"

void PICTURE() {}
