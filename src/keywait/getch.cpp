// The keyboard wait and the demo switch. Every wait of the program goes
// through GETCH, so Space, D, Esc, Ctrl-C and the extended keys mean the same
// during drawing and between pictures.
#include "keywait/getch.h"

#include <string>

#include "common/consts.h"
#include "common/fixed.h"
#include "common/pstr.h"
#include "common/state.h"
#include "platform/console.h"
#include "platform/graph.h"

namespace {

constexpr std::uint16_t kPollMs = 10;               // one idle poll
constexpr int kIdleMax = TIMDEMO * 1000 / kPollMs;  // idle polls until the default
constexpr std::uint8_t kCtrlC = 3;                  // counts as Esc
constexpr std::uint8_t kSpace = 32;
constexpr const char* DEMOTXT[2] = {"aus", "ein"};

// "Demo aus" or "Demo ein".
std::string demo_label(bool on) {
    return str_cat("Demo ", DEMOTXT[on ? 1 : 0]);
}

}  // namespace

void GETCH(std::uint8_t def) {
    // Both belong to this one wait: a pause never outlasts it.
    bool pause = false;
    int idle = 0;
    do {
        if (KEYPRESSED()) {
            idle = 0;
            run_state.CH = READKEY();
            switch (run_state.CH) {
                case 'D':
                case 'd':
                    DEMOTOGG(DemoToggMode::Switch);
                    run_state.CH = 0;
                    return;
                case kSpace:
                    pause = !pause;
                    run_state.CH = 0;
                    if (!pause) {
                        return;
                    }
                    break;
                case 0:
                    // An extended key: its second code is dropped, it asks for
                    // nothing, and a pause goes on.
                    READKEY();
                    run_state.CH = 0;
                    bell();
                    if (!pause) {
                        return;
                    }
                    break;
                case ESC:
                case kCtrlC:
                    run_state.CH = ESC;
                    return;
                default:
                    // Lower case stays as typed; callers upper-case it.
                    return;
            }
        } else {
            DELAY(kPollMs);
            // The timeout counts polls, not clock time, and only in demo mode
            // outside a pause.
            if (run_state.DEMOON && !pause) {
                ++idle;
            } else {
                idle = 0;
            }
        }
    } while (idle < kIdleMax);
    run_state.CH = def;
}

void DEMOTOGG(DemoToggMode mode) {
    // The label sits on the bottom text row, shared with the time line.
    const std::int16_t y = narrow16(GETMAXY() - 8);
    // Erasing writes the current label in colour 0; whatever lay under its
    // glyphs is not restored.
    SETCOLOR(0);
    OUTTEXTXY(0, y, demo_label(run_state.DEMOON));
    if (mode == DemoToggMode::Switch) {
        run_state.DEMOON = !run_state.DEMOON;
    }
    // Erase, and any value below it, only erases; every other value draws.
    if (static_cast<std::int16_t>(mode) > static_cast<std::int16_t>(DemoToggMode::Erase)) {
        SETCOLOR(COLAXIS);
        OUTTEXTXY(0, y, demo_label(run_state.DEMOON));
    }
}
