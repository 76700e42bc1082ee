// Placeholder: the platform core is being written.
#include "platform/console.h"

bool KEYPRESSED() { return false; }
std::uint8_t READKEY() { return 27; }
void DELAY(std::uint16_t) {}
void SOUND(std::uint16_t) {}
void NOSOUND() {}
void BELL() {}
void CONSOLELINE(std::string_view) {}
void KEYPUSH(std::uint8_t) {}
void KEYCLEAR() {}
