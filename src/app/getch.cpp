// Placeholder: the keyboard wait is being written.
#include "app/getch.h"

#include "common/state.h"
#include "platform/console.h"

void GETCH(std::uint8_t) { RUN.CH = READKEY(); }
void DEMOTOGG(std::int16_t) {}
