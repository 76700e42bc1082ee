// Placeholder: the projection is being written (it will move inline into hide.h).
#include "render/hide.h"

VPOSTYP VCOORD(std::int16_t, std::int16_t, std::int16_t) { return {0, 0}; }
bool HIDDEN(const AHIDETYP&, std::int16_t, std::int16_t) { return false; }
bool HIDDENOLD(const AHIDETYP*, std::int16_t, std::int16_t) { return false; }
void SETHIDDEN(AHIDETYP&, std::int16_t, std::int16_t) {}
void SNAPSHOT(AHIDETYP* dst, const AHIDETYP& src) { std::memcpy(dst, &src, sizeof src); }
