// cubic3d-render: draws one picture on the headless back end, exactly as one
// pass of the picture cycle draws it, and saves the screen as an indexed PNG.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/png/png.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "render/sweep.h"
#include "render_args.h"

namespace {

constexpr int DRAWN = 1000;  // HLRUN's result when the drawing went through

int FAIL(const std::string& why) {
    std::fprintf(stderr, "cubic3d-render: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const RENDERARGSTYP A = RENDERARGS(args);
    if (A.HELP) {
        std::fputs(RENDERUSAGE().c_str(), stdout);
        return 0;
    }
    if (!A.ERROR.empty()) {
        std::fprintf(stderr, "cubic3d-render: %s\n%s", A.ERROR.c_str(), RENDERUSAGE().c_str());
        return 2;
    }
    const RENDEROPTSTYP& O = A.OPTS;
    const bool TOSTDOUT = O.OUTPUT == "-";

    // The program's start-up with no command-line argument, on a screen of
    // the size asked for, with the real clock for the time line.
    char* name[] = {argv[0], nullptr};
    RTARGS(1, name);
    SCRCUSTOM(O.W, O.H);
    HLREALCLOCK(true);
    // With the picture on stdout, what start-up says goes to stderr.
    CONSOLETOSTDERR(TOSTDOUT);
    ONCE.THREADS = O.THREADS;
    double seconds = 0;
    const int ran = HLRUN([&] {
        PROGINIT();
        CLEARDEVICE();
        RUN.PICNUM = static_cast<std::int16_t>(O.PICTURE);
        GETPARAMS();
        AXISDRAW();
        // No key is waiting, so the drawing runs to the end.
        const auto t0 = std::chrono::steady_clock::now();
        PICTURE();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (O.ERASE) {
            AXISERASE();
        }
        return DRAWN;
    });
    if (ran != DRAWN) {
        // Start-up ended the program (it says why on the console); without a
        // picture there is nothing to save.
        return FAIL("the screen could not be set up (exit code " + std::to_string(ran) + ")");
    }

    std::string error;
    bool saved = false;
    if (TOSTDOUT) {
        saved = PNGWRITE(stdout, error);
        if (saved && std::fflush(stdout) != 0) {
            saved = false;
            error = "write error";
        }
        if (!saved) {
            error = "cannot write the PNG to standard output: " + error;
        }
    } else {
        saved = PNGSAVE(O.OUTPUT, error);
    }
    const SWEEPSTATSTYP ST = SWEEPSTATS();
    PROGEXIT();
    if (!saved) {
        return FAIL(error);
    }
    if (O.STATS) {
        // With the PNG on standard output the counts go to standard error,
        // so that the image stream stays clean.
        std::FILE* to = TOSTDOUT ? stderr : stdout;
        std::fprintf(to, "samples: %llu\n", static_cast<unsigned long long>(ST.samples));
        std::fprintf(to, "hidden: %llu\n", static_cast<unsigned long long>(ST.hidden));
        std::fprintf(to, "tested: %llu\n", static_cast<unsigned long long>(ST.tested));
        std::fprintf(to, "iterations: %llu\n", static_cast<unsigned long long>(ST.iterations));
        std::fprintf(to, "plotted: %llu\n", static_cast<unsigned long long>(ST.plotted));
        std::fprintf(to, "seconds: %.3f\n", seconds);
    }
    return 0;
}
