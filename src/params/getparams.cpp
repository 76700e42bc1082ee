// Placeholder: the presets are being written.
#include "params/getparams.h"

PARAMTYP PRESET(int) { return {}; }
FRAMETYP FRAMEOF(PARAMTYP&, std::int16_t) { return {}; }
std::string SLICENORM(std::string_view) { return "*"; }
void GETPARAMS() {}
