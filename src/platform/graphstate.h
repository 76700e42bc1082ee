// The state of the graphics core, shared by its mode handling (graph.cpp)
// and its drawing operations (draw.cpp). Nothing outside the core reads it;
// back ends go through screen.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

// How an adapter turns colour indices into colours.
enum class ColourModel {
    Table,  // 16 indices, each showing an entry of a settable 16-entry colour table
    CgaC0,  // the fixed colours of CGA palette 0: black, green, red, brown
    Mono,   // black and white
};

struct GraphState {
    bool open = false;
    int w = 0, h = 0;
    std::vector<std::uint8_t> pix;  // W * H colour indices 0 ... 15, row-major
    std::int16_t max_colour = 15;
    std::uint8_t colour = 15;  // drawing colour of LINE and OUTTEXTXY
    ColourModel colours = ColourModel::Table;
    bool nonsquare = false;
    std::uint8_t map[16] = {};  // colour index -> colour-table entry
    Rgb table[16] = {};         // colour table, 0 ... 63 components
    // Plain counter, not atomic: the graphics core is used from one thread.
    std::uint64_t version = 0;
};

extern GraphState graph;

// Colours are indices 0 ... 15: the low four bits of what the program gives.
constexpr std::uint8_t colour_index(std::int32_t colour) {
    return static_cast<std::uint8_t>(colour & 15);
}
