// cubic3d-render: draws one picture on the headless back end, exactly as one
// pass of the picture cycle draws it, and saves the screen as an indexed PNG.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/state.h"
#include "params/getparams.h"
#include "params/picture_file.h"
#include "params/presets.h"
#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/png/png.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "render/axis.h"
#include "render/sweep.h"
#include "render_args.h"

namespace {

constexpr int drawn = 1000;  // headless_run's result when the drawing went through

int fail(const std::string& why) {
    std::fprintf(stderr, "cubic3d-render: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    hold_standard_streams();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const RenderArgs a = render_args(args);
    if (a.help) {
        std::string why;
        if (!write_text(stdout, render_usage(), why)) {
            return fail("cannot write to standard output: " + why);
        }
        return 0;
    }
    if (!a.error.empty()) {
        std::fprintf(stderr, "cubic3d-render: %s\n%s", a.error.c_str(), render_usage().c_str());
        return 2;
    }
    if (a.list_pictures) {
        std::string why;
        if (!write_text(stdout, picture_file_text(kPresets), why)) {
            return fail("cannot write the pictures to standard output: " + why);
        }
        return 0;
    }
    const RenderOpts& o = a.opts;
    const bool to_stdout = o.output == "-";
    if (!o.pictures.empty()) {
        // The whole file is checked before anything is drawn or written.
        PictureFile file = read_picture_file(o.pictures);
        if (!file.error.empty()) {
            std::fprintf(stderr, "%s\n", file.error.c_str());
            return 2;
        }
        const std::size_t count = file.pictures.size();
        if (static_cast<std::size_t>(o.PICTURE) > count) {
            std::fprintf(stderr,
                         "cubic3d-render: --picture must be a number from 1 to %zu (the "
                         "pictures in %s), not %d\n",
                         count, o.pictures.c_str(), o.PICTURE);
            return 2;
        }
        once_state.pictures = std::move(file.pictures);
    }

    // The program's start-up with no command-line argument, on a screen of
    // the size asked for, with the real clock for the time line.
    char* name[] = {argv[0], nullptr};
    runtime_args(1, name);
    screen_custom(o.w, o.h);
    headless_real_clock(true);
    // With the picture on stdout, what start-up says goes to stderr.
    console_to_stderr(to_stdout);
    once_state.threads = o.threads;
    double seconds = 0;
    const int ran = headless_run([&] {
        PROGINIT();
        run_state.PICNUM = static_cast<std::int16_t>(o.PICTURE);
        // No key is waiting, so the drawing runs to the end. Only the drawing
        // is timed.
        picture_pass([&] {
            const auto t0 = std::chrono::steady_clock::now();
            PICTURE();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        });
        if (o.erase) {
            AXISERASE();
        }
        return drawn;
    });
    if (ran != drawn) {
        // Start-up ended the program (it says why on the console); without a
        // picture there is nothing to save.
        return fail("the screen could not be set up (exit code " + std::to_string(ran) + ")");
    }

    std::string error;
    bool saved = false;
    if (to_stdout) {
        saved = png_write(stdout, error);
        if (!saved) {
            error = "cannot write the PNG to standard output: " + error;
        }
    } else {
        saved = png_save(o.output, error);
    }
    const SweepStats st = sweep_stats();
    PROGEXIT();
    if (!saved) {
        return fail(error);
    }
    if (o.stats) {
        // With the PNG on standard output the counts go to standard error,
        // so that the image stream stays clean.
        char text[400];
        std::snprintf(text, sizeof text,
                      "samples: %llu\nhidden: %llu\ntested: %llu\niterations: %llu\nplotted: "
                      "%llu\nseconds: %.3f\n",
                      static_cast<unsigned long long>(st.samples),
                      static_cast<unsigned long long>(st.hidden),
                      static_cast<unsigned long long>(st.tested),
                      static_cast<unsigned long long>(st.iterations),
                      static_cast<unsigned long long>(st.plotted), seconds);
        std::string why;
        if (!write_text(to_stdout ? stderr : stdout, text, why)) {
            // Standard error may be what failed; the exit code says it all the same.
            return fail("cannot write the statistics: " + why);
        }
    }
    return 0;
}
