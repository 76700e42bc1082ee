// Placeholder: the axis grid is being written.
#include "render/axis.h"

std::int16_t AXISPOS(std::int16_t, std::int16_t) { return 0; }
void AXISDRAW() {}
void AXISERASE() {}
