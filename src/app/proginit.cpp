// Graphics start-up and shut-down: the adapter, its warning, the screen
// layout, the palette and the snapshot block.
#include "app/proginit.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/consts.h"
#include "common/fixed.h"
#include "common/round.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace {

constexpr std::uint8_t kCtrlC = 3;

// Base colours of hues 1 ... 5: dark red for the samples that never escape,
// then grey and tints of red, green and blue for the escape classes.
struct BaseColour {
    std::int16_t r, g, b;
};
constexpr BaseColour kHues[5] = {
    {25, 0, 0}, {20, 20, 20}, {32, 20, 20}, {20, 32, 20}, {20, 20, 32}};

// The program was only tried on EGA and VGA: say so and wait for a key. Every
// key already typed ahead is read by the same loop, so an Esc or Ctrl-C
// anywhere among them ends the program. The texts use the colour and font
// that INITGRAPH left in force; our palette is not loaded yet.
void adapter_warn() {
    OUTTEXTXY(0, 8, "Warnung: Programm ist nur");
    OUTTEXTXY(0, 16, "      mit EGA/VGA getestet!");
    do {
        run_state.CH = READKEY();
        if (run_state.CH == 0) {
            // An extended key counts as one key; its second code means nothing here.
            run_state.CH = READKEY();
        } else if (run_state.CH == ESC || run_state.CH == kCtrlC) {
            // The snapshot block is not taken yet: closing graphics is all there is to undo.
            CLOSEGRAPH();
            halt(0);
        }
    } while (KEYPRESSED());
}

}  // namespace

std::int16_t RGBLEVEL(std::int16_t v, std::int16_t band) {
    std::int32_t c = v;
    if (band == 1) {
        c = round_half(v * 1.2) + 5;
    } else if (band == 2) {
        c = round_half(v * 1.6) + 10;
    }
    if (c > 63) {
        c = 63;
    }
    return narrow16(c);
}

void PROGINIT() {
    std::int16_t GRAPHDRIVER = 0;
    std::int16_t GRAPHMODE = 0;
    DETECTGRAPH(GRAPHDRIVER, GRAPHMODE);
    if (GRAPHDRIVER == CGA) {
        // The four-colour 320 x 200 mode, not the two-colour one that was detected.
        GRAPHMODE = CGAC0;
    }
    INITGRAPH(GRAPHDRIVER, GRAPHMODE, param_str(1));
    const std::int16_t e = GRAPHRESULT();
    if (e != GROK) {
        // Graphics never started, so there is nothing to close. The line says
        // the code; standard error says what it means, and the exit code
        // tells the failure from a normal end.
        console_line("Fehler: " + std::to_string(e) + " bei Graphic - INIT");
        const std::string why = init_failure_reason();
        std::fprintf(stderr, "cubic3d: %s\n",
                     why.empty() ? "graphics could not be started" : why.c_str());
        halt(1);
    }
    if (GRAPHDRIVER != EGA && GRAPHDRIVER != VGA) {
        adapter_warn();
    }
    once_state.layout = screen_layout(GETMAXX(), GETMAXY());
    for (std::int16_t i = 0; i <= 15; ++i) {
        SETPALETTE(i, i);
    }
    SETRGBPALETTE(0, 0, 0, 0);
    for (std::int16_t k = 1; k <= 15; ++k) {
        const std::int16_t j = narrow16((k - 1) / 5);
        const BaseColour& c = kHues[k - 5 * j - 1];
        SETRGBPALETTE(k, RGBLEVEL(c.r, j), RGBLEVEL(c.g, j), RGBLEVEL(c.b, j));
    }
    // get_mem ends the program with 203 itself when the block cannot be had.
    once_state.AHIDOLDPTR =
        static_cast<AHIDETYP*>(get_mem(sizeof(AHIDETYP), "the coverage snapshot"));
    // Whatever was typed before or during start-up is dropped.
    while (KEYPRESSED()) {
        run_state.CH = READKEY();
    }
}

void PROGEXIT() {
    CLOSEGRAPH();
    free_mem(once_state.AHIDOLDPTR);
    once_state.AHIDOLDPTR = nullptr;
}
