// Placeholder: the platform core is being written.
#include "platform/graph.h"

#include "platform/screen.h"

void DETECTGRAPH(std::int16_t& driver, std::int16_t& mode) { driver = VGA; mode = VGAHI; }
void INITGRAPH(std::int16_t&, std::int16_t&, const std::string&) {}
std::int16_t GRAPHRESULT() { return GROK; }
void CLOSEGRAPH() {}
void CLEARDEVICE() {}
std::int16_t GETMAXX() { return 639; }
std::int16_t GETMAXY() { return 479; }
std::int16_t GETMAXCOLOR() { return 15; }
void SETPALETTE(std::int16_t, std::int16_t) {}
void SETRGBPALETTE(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void SETCOLOR(std::int16_t) {}
void OUTTEXTXY(std::int16_t, std::int16_t, std::string_view) {}
void LINE(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void PUTPIXEL(std::int16_t, std::int16_t, std::int16_t) {}
int SCRWIDTH() { return 0; }
int SCRHEIGHT() { return 0; }
const std::uint8_t* SCRPIXELS() { return nullptr; }
std::uint8_t SCRPIXEL(int, int) { return 0; }
RGBTYP SCRCOLOUR(int) { return {0, 0, 0}; }
std::uint64_t SCRVERSION() { return 0; }
bool SCRNONSQUARE() { return false; }
void SCRCUSTOM(int, int) {}
