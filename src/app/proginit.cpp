// Placeholder: start-up is being written.
#include "app/proginit.h"

LAYOUTTYP SCREENLAYOUT(std::int16_t, std::int16_t) { return {}; }
std::int16_t RGBLEVEL(std::int16_t v, std::int16_t) { return v; }
void PROGINIT() {}
void PROGEXIT() {}
