// The keyboard wait and the demo switch. Every wait of the program goes
// through GETCH, so Space, D, Esc, Ctrl-C and the extended keys mean the same
// during drawing and between pictures.
#include "app/getch.h"

#include <string>

#include "common/consts.h"
#include "common/fixed.h"
#include "common/pstr.h"
#include "common/state.h"
#include "platform/console.h"
#include "platform/graph.h"

namespace {

constexpr std::uint16_t POLLMS = 10;              // one idle poll
constexpr int IDLEMAX = TIMDEMO * 1000 / POLLMS;  // idle polls until the default
constexpr std::uint8_t CTRLC = 3;                 // counts as Esc
constexpr std::uint8_t SPACE = 32;
constexpr const char* DEMOTXT[2] = {"aus", "ein"};

// "Demo aus" or "Demo ein".
std::string DEMOLABEL(bool on) {
    return STRCAT("Demo ", DEMOTXT[on ? 1 : 0]);
}

}  // namespace

void GETCH(std::uint8_t def) {
    // Both belong to this one wait: a pause never outlasts it.
    bool PAUSE = false;
    int IDLE = 0;
    do {
        if (KEYPRESSED()) {
            IDLE = 0;
            RUN.CH = READKEY();
            switch (RUN.CH) {
                case 'D':
                case 'd':
                    DEMOTOGG(2);
                    RUN.CH = 0;
                    return;
                case SPACE:
                    PAUSE = !PAUSE;
                    RUN.CH = 0;
                    if (!PAUSE) {
                        return;
                    }
                    break;
                case 0:
                    // An extended key: its second code is dropped, it asks for
                    // nothing, and a pause goes on.
                    READKEY();
                    RUN.CH = 0;
                    BELL();
                    if (!PAUSE) {
                        return;
                    }
                    break;
                case ESC:
                case CTRLC:
                    RUN.CH = ESC;
                    return;
                default:
                    // Lower case stays as typed; callers upper-case it.
                    return;
            }
        } else {
            DELAY(POLLMS);
            // The timeout counts polls, not clock time, and only in demo mode
            // outside a pause.
            if (RUN.DEMOON && !PAUSE) {
                ++IDLE;
            } else {
                IDLE = 0;
            }
        }
    } while (IDLE < IDLEMAX);
    RUN.CH = def;
}

void DEMOTOGG(std::int16_t mode) {
    // The label sits on the bottom text row, shared with the time line.
    const std::int16_t Y = NARROW16(GETMAXY() - 8);
    // Erasing writes the current label in colour 0; whatever lay under its
    // glyphs is not restored.
    SETCOLOR(0);
    OUTTEXTXY(0, Y, DEMOLABEL(RUN.DEMOON));
    if (mode == 2) {
        RUN.DEMOON = !RUN.DEMOON;
    }
    if (mode > 0) {
        SETCOLOR(COLAXIS);
        OUTTEXTXY(0, Y, DEMOLABEL(RUN.DEMOON));
    }
}
