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
        HLRESET();
    }
    void TearDown() override { unsetenv("CUBIC3D_ADAPTER"); }

    // INITGRAPH with the given driver and mode; the GRAPHRESULT it leaves.
    static std::int16_t OPEN(std::int16_t driver, std::int16_t mode, const std::string& path = "") {
        INITGRAPH(driver, mode, path);
        return GRAPHRESULT();
    }
    // A w x h 16-colour screen.
    static void OPENCUSTOM(int w, int h) {
        SCRCUSTOM(w, h);
        ASSERT_EQ(OPEN(VGA, VGAHI), GROK);
        ASSERT_EQ(SCRWIDTH(), w);
        ASSERT_EQ(SCRHEIGHT(), h);
    }
    // How many pixels have a non-zero index.
    static int LIT() {
        int n = 0;
        for (int y = 0; y < SCRHEIGHT(); ++y) {
            for (int x = 0; x < SCRWIDTH(); ++x) {
                n += SCRPIXEL(x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }
};
