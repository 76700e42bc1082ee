// Graphics start-up and shut-down: the adapter, its warning, the screen
// layout, the palette and the snapshot block.
#include "app/proginit.h"

#include <algorithm>
#include <string>

#include "common/consts.h"
#include "common/fixed.h"
#include "common/round.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace {

constexpr std::uint8_t CTRLC = 3;

// Base colours of hues 1 ... 5: dark red for the samples that never escape,
// then grey and tints of red, green and blue for the escape classes.
struct BASECOL {
    std::int16_t R, G, B;
};
constexpr BASECOL HUES[5] = {{25, 0, 0}, {20, 20, 20}, {32, 20, 20}, {20, 32, 20}, {20, 20, 32}};

// The program was only tried on EGA and VGA: say so and wait for a key. Every
// key already typed ahead is read by the same loop, so an Esc or Ctrl-C
// anywhere among them ends the program. The texts use the colour and font
// that INITGRAPH left in force; our palette is not loaded yet.
void ADAPTERWARN() {
    OUTTEXTXY(0, 8, "Warnung: Programm ist nur");
    OUTTEXTXY(0, 16, "      mit EGA/VGA getestet!");
    do {
        RUN.CH = READKEY();
        if (RUN.CH == 0) {
            // An extended key counts as one key; its second code means nothing here.
            RUN.CH = READKEY();
        } else if (RUN.CH == ESC || RUN.CH == CTRLC) {
            // The snapshot block is not taken yet: closing graphics is all there is to undo.
            CLOSEGRAPH();
            HALT(0);
        }
    } while (KEYPRESSED());
}

}  // namespace

LAYOUTTYP SCREENLAYOUT(std::int16_t maxx, std::int16_t maxy) {
    const std::int32_t n = std::min<std::int32_t>(maxx, maxy);
    std::int32_t plen = (n + 1) / 2 - 2;
    if (plen > PMAX) {
        plen = PMAX;
    }
    LAYOUTTYP L;
    L.PLEN = NARROW16(plen);
    L.VX0 = NARROW16((static_cast<std::int32_t>(maxx) + 1) / 2 - plen);
    L.VY0 = NARROW16((static_cast<std::int32_t>(maxy) + 1) / 2 + plen / 2);
    return L;
}

std::int16_t RGBLEVEL(std::int16_t v, std::int16_t band) {
    std::int32_t c = v;
    if (band == 1) {
        c = ROUNDHALF(v * 1.2) + 5;
    } else if (band == 2) {
        c = ROUNDHALF(v * 1.6) + 10;
    }
    if (c > 63) {
        c = 63;
    }
    return NARROW16(c);
}

void PROGINIT() {
    std::int16_t GRAPHDRIVER = 0;
    std::int16_t GRAPHMODE = 0;
    DETECTGRAPH(GRAPHDRIVER, GRAPHMODE);
    if (GRAPHDRIVER == CGA) {
        // The four-colour 320 x 200 mode, not the two-colour one that was detected.
        GRAPHMODE = CGAC0;
    }
    INITGRAPH(GRAPHDRIVER, GRAPHMODE, PARAMSTR(1));
    const std::int16_t e = GRAPHRESULT();
    if (e != GROK) {
        // Graphics never started, so there is nothing to close.
        CONSOLELINE("Fehler: " + std::to_string(e) + " bei Graphic - INIT");
        HALT(0);
    }
    if (GRAPHDRIVER != EGA && GRAPHDRIVER != VGA) {
        ADAPTERWARN();
    }
    ONCE.LAYOUT = SCREENLAYOUT(GETMAXX(), GETMAXY());
    for (std::int16_t i = 0; i <= 15; ++i) {
        SETPALETTE(i, i);
    }
    SETRGBPALETTE(0, 0, 0, 0);
    for (std::int16_t k = 1; k <= 15; ++k) {
        const std::int16_t j = NARROW16((k - 1) / 5);
        const BASECOL& c = HUES[k - 5 * j - 1];
        SETRGBPALETTE(k, RGBLEVEL(c.R, j), RGBLEVEL(c.G, j), RGBLEVEL(c.B, j));
    }
    // GETMEM ends the program with 203 itself when the block cannot be had.
    ONCE.AHIDOLDPTR = static_cast<AHIDETYP*>(GETMEM(sizeof(AHIDETYP), "the coverage snapshot"));
    // Whatever was typed before or during start-up is dropped.
    while (KEYPRESSED()) {
        RUN.CH = READKEY();
    }
}

void PROGEXIT() {
    CLOSEGRAPH();
    FREEMEM(ONCE.AHIDOLDPTR);
    ONCE.AHIDOLDPTR = nullptr;
}
