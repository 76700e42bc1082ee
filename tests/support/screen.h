// Screens for tests: a fresh program in graphics mode, and the
// pixels a text leaves when it is drawn alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/program.h"

// A fresh program (reset_program) in graphics mode on the detected adapter, or on
// a w x h 16-colour screen when w and h are given.
inline void open_graph(int w = 0, int h = 0) {
    reset_program();
    if (w > 0 && h > 0) {
        screen_custom(w, h);
    }
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    DETECTGRAPH(driver, mode);
    INITGRAPH(driver, mode, "");
    ASSERT_EQ(GRAPHRESULT(), GROK);
}

// The colour indices of the text row whose top edge is y, across the width.
inline std::vector<std::uint8_t> text_row_at(int y) {
    std::vector<std::uint8_t> row;
    for (int r = y; r < y + 8; ++r) {
        for (int x = 0; x < screen_width(); ++x) {
            row.push_back(screen_pixel(x, r));
        }
    }
    return row;
}

// The bottom text row, shared by the demo label and the time line.
inline std::vector<std::uint8_t> bottom_row() {
    return text_row_at(GETMAXY() - 8);
}

// What the text row at y shows with only this text in colour 10 at (0, y)
// on black. Draws on the screen, which is cleared again.
inline std::vector<std::uint8_t> text_alone(int y, std::string_view text) {
    CLEARDEVICE();
    SETCOLOR(10);
    OUTTEXTXY(0, static_cast<std::int16_t>(y), text);
    std::vector<std::uint8_t> row = text_row_at(y);
    CLEARDEVICE();
    return row;
}
