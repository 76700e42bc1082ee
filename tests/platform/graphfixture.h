// A fresh headless machine per test, with the emulated adapter taken from
// nothing but the test itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"

class GraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("CUBIC3D_ADAPTER");
        headless_reset();
    }
    void TearDown() override { unsetenv("CUBIC3D_ADAPTER"); }

    // INITGRAPH with the given driver and mode; the GRAPHRESULT it leaves.
    static std::int16_t open(std::int16_t driver, std::int16_t mode, const std::string& path = "") {
        INITGRAPH(driver, mode, path);
        return GRAPHRESULT();
    }
    // A w x h 16-colour screen.
    static void open_custom(int w, int h) {
        screen_custom(w, h);
        ASSERT_EQ(open(VGA, VGAHI), GROK);
        ASSERT_EQ(screen_width(), w);
        ASSERT_EQ(screen_height(), h);
    }
    // How many pixels have a non-zero index.
    static int lit() {
        int n = 0;
        for (int y = 0; y < screen_height(); ++y) {
            for (int x = 0; x < screen_width(); ++x) {
                n += screen_pixel(x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }
};
