// The state of the graphics core, shared by its mode handling (graph.cpp)
// and its drawing operations (draw.cpp). Nothing outside the core reads it;
// back ends go through screen.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

// How an adapter turns colour indices into colours.
enum class COLOURSTYP {
    TABLE,  // 16 indices, each showing an entry of a settable 16-entry colour table
    CGAC0,  // the fixed colours of CGA palette 0: black, green, red, brown
    MONO,   // black and white
};

struct GRAPHTYP {
    bool OPEN = false;
    int W = 0, H = 0;
    std::vector<std::uint8_t> PIX;  // W * H colour indices 0 ... 15, row-major
    std::int16_t MAXCOLOR = 15;
    std::uint8_t COLOUR = 15;  // drawing colour of LINE and OUTTEXTXY
    COLOURSTYP COLOURS = COLOURSTYP::TABLE;
    bool NONSQUARE = false;
    std::uint8_t MAP[16] = {};  // colour index -> colour-table entry
    RGBTYP TABLE[16] = {};      // colour table, 0 ... 63 components
    // Plain counter, not atomic: the graphics core is used from one thread.
    std::uint64_t VERSION = 0;
};

extern GRAPHTYP GRAPH;

// Colours are indices 0 ... 15: the low four bits of what the program gives.
constexpr std::uint8_t COLOURINDEX(std::int32_t colour) {
    return static_cast<std::uint8_t>(colour & 15);
}
