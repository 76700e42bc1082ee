// The program: start-up, one pass per picture with its command wait, and
// shut-down.
#include "app/cubic.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/consts.h"
#include "common/fixed.h"
#include "common/state.h"
#include "keywait/getch.h"
#include "params/getparams.h"
#include "params/picture_file.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "render/axis.h"
#include "stopwatch/timer.h"

namespace {

constexpr std::string_view kUsage[] = {
    "Usage: cubic3d [--pictures FILE] [DRIVERDIR]",
    "       cubic3d --help | --version",
    "",
    "Draws seven pictures of slices through the parameter space of the cubic",
    "polynomials f(u) = u^3 - 3a^2 u + b, one after the other.",
    "",
    "  --pictures FILE  draw the pictures of the picture file FILE (TOML) instead",
    "               of the seven built-in ones; cubic3d-render --list-pictures",
    "               prints those in this format. A bad file ends the program",
    "               with exit code 2 and a line FILE:LINE: what is wrong.",
    "  DRIVERDIR    directory of the graphics driver files (default: the",
    "               current directory); further arguments are ignored",
    "",
    "Keys:",
    "  Enter        next picture; during drawing: stop the drawing",
    "  Esc, Ctrl-C  end the program; during drawing: stop the drawing",
    "  A            erase everything but the plotted points",
    "  T            hide the drawing time",
    "  Space        pause; Space again goes on",
    "  D            demo mode on or off: after 10 seconds without a key the",
    "               grid is erased, after 10 more the next picture starts",
    "  Letters work in lower case too; every other key rings the bell.",
    "  Print Screen, F12",
    "               save the screen as cubic3d-0001.png, ... in the current",
    "               directory (never overwrites a file)",
    "  Alt+Enter    window or full screen",
    "",
    "Settings (environment):",
    "  CUBIC3D_ADAPTER=vga|ega|cga|herc   graphics adapter to emulate (default vga)",
    "  CUBIC3D_WINDOW=1|0                 a window instead of the full screen (also",
    "                                     yes/no, true/false; default 0)",
    "  CUBIC3D_SCALE=fill|integer         on a screen that is no whole multiple of the",
    "                                     picture: fill it (smoothed; the default), or",
    "                                     whole-number scaling with black borders",
};

// a ... z become A ... Z; no other character changes.
std::uint8_t up_case(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// The wait after a picture: the first GETCH defaults to A, so that demo mode
// erases the grid ten seconds after the picture, and every further one to
// Enter, which moves on to the next picture. Ends on Enter or Esc.
void command_wait() {
    std::uint8_t CHDEF = 'A';
    do {
        GETCH(CHDEF);
        CHDEF = CR;
        switch (up_case(run_state.CH)) {
            case 0:
            case CR:
            case ESC:
                break;
            case 'A':
                AXISERASE();
                break;
            case 'T':
                TIMER(TimerMode::Hide);
                break;
            default:
                bell();
                break;
        }
    } while (run_state.CH != CR && run_state.CH != ESC);
}

// --pictures FILE at the front of the command line: the file's pictures go
// to once_state.pictures and the two arguments are taken off, so that the driver
// directory is argument 1 again. A bad file ends the program before
// anything is drawn; the result is then its exit code.
int take_picture_file(int argc, char** argv) {
    if (argc < 3 || argv[2][0] == '\0') {
        std::fprintf(stderr, "cubic3d: --pictures needs a file name\n");
        return 2;
    }
    PictureFile file = read_picture_file(argv[2]);
    if (!file.error.empty()) {
        std::fprintf(stderr, "%s\n", file.error.c_str());
        return 2;
    }
    once_state.pictures = std::move(file.pictures);
    std::vector<char*> rest(argv, argv + argc);
    rest.erase(rest.begin() + 1, rest.begin() + 3);
    runtime_args(static_cast<int>(rest.size()), rest.data());
    return 0;
}

}  // namespace

int cubic_main(int argc, char** argv) {
    runtime_args(argc, argv);
    const std::string arg = param_str(1);
    if (arg == "--help" || arg == "--version") {
        if (arg == "--help") {
            for (const std::string_view line : kUsage) {
                console_line(line);
            }
        } else {
            console_line("cubic3d " C3_VERSION);
        }
        // A full disk or a closed standard output is no success.
        if (const std::string why = console_write_failure(); !why.empty()) {
            std::fprintf(stderr, "cubic3d: cannot write to standard output: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    if (arg == "--pictures") {
        const int refused = take_picture_file(argc, argv);
        if (refused != 0) {
            return refused;
        }
    }
    PROGINIT();
    run_state.PICNUM = 0;
    do {
        picture_pass();
        // The end-of-picture beep, after a finished or a stopped drawing alike.
        SOUND(440);
        DELAY(50);
        NOSOUND();
        command_wait();
        run_state.PICNUM = narrow16(run_state.PICNUM + 1);
    } while (run_state.CH != ESC);
    PROGEXIT();
    return 0;
}
