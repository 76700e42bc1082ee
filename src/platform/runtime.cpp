// Placeholder: the platform core is being written.
#include "platform/runtime.h"

#include <cstdlib>

void RTARGS(int, char**) {}
std::string PARAMSTR(int) { return {}; }
void* GETMEM(std::size_t size) { return std::malloc(size); }
void FREEMEM(void* p) { std::free(p); }
void RTFAILNEXTALLOC() {}
void HALT(int code) { std::exit(code); }
