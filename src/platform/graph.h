// Graphics: a framebuffer of colour indices 0 ... 15 that is the one truth;
// back ends only show it. Pixels are addressed from (0, 0) at the top left,
// x to the right and y downward. Called by the program's drawing code, at any
// time between INITGRAPH and CLOSEGRAPH.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Adapter numbers, as the detection reports them.
constexpr std::int16_t CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMONO = 5, IBM8514 = 6,
                       HERCMONO = 7, ATT400 = 8, VGA = 9, PC3270 = 10;
// Modes used here.
constexpr std::int16_t CGAC0 = 0, CGAHI = 4, EGAHI = 1, VGAHI = 2, HERCMONOHI = 0;

// Pending error codes of GRAPHRESULT.
constexpr std::int16_t GROK = 0, GRNOTDETECTED = -2, GRFILENOTFOUND = -3, GRINVALIDDRIVER = -4,
                       GRNOLOADMEM = -5, GRINVALIDMODE = -10;

// Start-up: report the adapter and its best mode (-2 and a pending -2 when there is none).
void DETECTGRAPH(std::int16_t& driver, std::int16_t& mode);
// Start-up: enter graphics mode; path is the driver directory (empty = current). Sets GRAPHRESULT:
// GRNOTDETECTED for a driver that is not emulated or when there is no display, GRFILENOTFOUND
// when path is not empty and not an existing directory, GRINVALIDMODE for a mode the driver lacks.
// On failure graphics stay closed; driver and mode are left as given. With graphics open it
// closes them first, as CLOSEGRAPH does.
void INITGRAPH(std::int16_t& driver, std::int16_t& mode, const std::string& path);
// Start-up: the pending error code, which is reset to GROK by reading it.
std::int16_t GRAPHRESULT();
// Start-up: why the last INITGRAPH failed, in plain English ("no display could
// be opened", "the directory dir does not exist", ...); empty after one that worked.
std::string init_failure_reason();
// Shut-down: leave graphics mode; no drawing follows.
void CLOSEGRAPH();

// Whole screen to colour 0.
void CLEARDEVICE();
// Largest x and y of the mode, in pixels (width - 1, height - 1).
std::int16_t GETMAXX();
std::int16_t GETMAXY();
// Highest colour number of the mode (15, 3 or 1).
std::int16_t get_max_colour();

// Colour index -> colour-table entry; indices the mode lacks are ignored.
void SETPALETTE(std::int16_t index, std::int16_t entry);
// Colour-table entry -> red, green, blue, each 0 ... 63.
void SETRGBPALETTE(std::int16_t entry, std::int16_t r, std::int16_t g, std::int16_t b);

// Colours given to SETCOLOR and PUTPIXEL are taken modulo 16 (their low four bits).
// Drawing colour of LINE and OUTTEXTXY.
void SETCOLOR(std::int16_t colour);
// Text in the 8 x 8 font, its top-left corner at (x, y); only glyph pixels are drawn, clipped at
// the screen edge. Bytes are ISO 8859-1 characters; control codes show as a hollow box.
void OUTTEXTXY(std::int16_t x, std::int16_t y, std::string_view text);
// Solid line one pixel wide in the drawing colour, replacing pixels, clipped to the screen.
void LINE(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// One pixel; a pixel off the screen is ignored.
void PUTPIXEL(std::int16_t x, std::int16_t y, std::int16_t colour);
