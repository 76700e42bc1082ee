// cubic3d-render: draws one picture on the headless back end, exactly as one
// pass of the picture cycle draws it, and saves the screen as an indexed PNG.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/picture_pass.h"
#include "app/proginit.h"
#include "common/echo.h"
#include "common/licence.h"
#include "common/state.h"
#include "params/flight.h"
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
#include "render_julia.h"
#include "render_modes.h"

namespace {

constexpr int drawn = 1000;  // headless_run's result when the drawing went through

int fail(const std::string& why) {
    // The reason may name the output file, which may hold anything.
    std::fprintf(stderr, "cubic3d-render: %s\n", echo_name(why).c_str());
    return 1;
}

// The counts of a Julia panel, as --stats prints them; 1 when they could
// not be written.
int julia_stats(const JuliaRun& run, bool to_stdout) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "points: %llu\niterations: %llu\nminus_a: %ld\nplus_a: %ld\nseconds: %.3f\n",
                  static_cast<unsigned long long>(run.stats.points),
                  static_cast<unsigned long long>(run.stats.iterations),
                  static_cast<long>(run.minus_a), static_cast<long>(run.plus_a), run.seconds);
    std::string why;
    if (!write_text(to_stdout ? stderr : stdout, text, why)) {
        return fail("cannot write the statistics: " + why);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    hold_standard_streams();
    // At a file-size limit a write fails with EFBIG, which the tool reports,
    // rather than ending it unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const RenderArgs a = render_args(args);
    if (a.help) {
        std::string why;
        if (!write_text(stdout, render_usage(), why)) {
            return fail("cannot write to standard output: " + why);
        }
        return 0;
    }
    if (a.version) {
        std::string text = "cubic3d-render " C3_VERSION "\n";
        for (const std::string_view line : kLicence) {
            text += std::string(line) + "\n";
        }
        std::string why;
        if (!write_text(stdout, text, why)) {
            return fail("cannot write to standard output: " + why);
        }
        return 0;
    }
    if (!a.error.empty()) {
        std::fprintf(stderr, "cubic3d-render: %s\n%s", a.error.c_str(),
                     a.show_usage ? render_usage().c_str() : "");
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
        if (!o.flight &&
            (o.picture_number < 1 || static_cast<std::size_t>(o.picture_number) > count)) {
            std::fprintf(stderr,
                         "cubic3d-render: --picture must be a number from 1 to %zu (the "
                         "pictures in %s), not \"%s\"\n",
                         count, echo_name(o.pictures).c_str(), echo_value(o.picture_given).c_str());
            return 2;
        }
        once_state.pictures = std::move(file.pictures);
    }
    if (o.flight) {
        // The frames of the flight are the pictures drawn, frame f as picture f + 1.
        if (const std::optional<std::string> why = flight_fault(once_state.pictures, o.frames)) {
            std::fprintf(stderr, "cubic3d-render: %s\n", why->c_str());
            return 2;
        }
        std::vector<PictureParams> frames;
        for (int f = 0; f < o.frames; ++f) {
            frames.push_back(flight_picture(once_state.pictures, o.frames, f));
        }
        once_state.pictures = std::move(frames);
        if (o.list_frames) {
            std::string why;
            if (!write_text(stdout, picture_file_text(once_state.pictures), why)) {
                return fail("cannot write the frames to standard output: " + why);
            }
            return 0;
        }
    }
    if (o.samples != 0) {
        // A poster's picture must step by whole units and stay in 16 bits
        // at its size, which the picture files are checked for only up to 256.
        const PictureParams& p = picture_list()[static_cast<std::size_t>(o.picture_number - 1)];
        if (const std::optional<std::string> why = poster_fault(o, p)) {
            std::fprintf(stderr, "cubic3d-render: %s\n", why->c_str());
            return 2;
        }
    }
    const bool julia = o.julia.kind != JuliaAt::Kind::None;
    if (julia) {
        const PictureParams& p = picture_list()[static_cast<std::size_t>(o.picture_number - 1)];
        if (const std::optional<std::string> why = julia_fault(o, p)) {
            std::fprintf(stderr, "cubic3d-render: %s\n", why->c_str());
            return 2;
        }
    }
    if (!o.record.empty() && !o.output.empty() &&
        (o.output == "-" ? same_file_as(STDOUT_FILENO, o.record) : same_file(o.output, o.record))) {
        // The one written last would hold what the other lost.
        std::fprintf(stderr,
                     "cubic3d-render: --output %s and --record %s are one file: the picture and "
                     "its recording need a file each\n",
                     o.output == "-" ? "- (standard output)" : echo_name(o.output).c_str(),
                     echo_name(o.record).c_str());
        return 2;
    }
    {
        // Refused before anything is drawn, so that a long run does not end
        // in nothing, and every kind of output alike.
        std::string why;
        if (!output_writable(o, why)) {
            std::fprintf(stderr, "cubic3d-render: %s\n", echo_name(why).c_str());
            return 2;
        }
    }

    // The program's start-up with no command-line argument, on a screen of
    // the size asked for, with the real clock for the time line.
    char* name[] = {argv[0], nullptr};
    runtime_args(1, name);
    // A Julia panel is an image of its own, in the screen's colours.
    screen_custom(julia ? 640 : o.w, julia ? 480 : o.h);
    // A flight's frames read the virtual clock, which stands still while
    // they are drawn: each frame is then the same file on any machine, at
    // any speed, which lets a flight be shared out.
    headless_real_clock(!o.flight);
    // With the picture on stdout, what start-up says goes to stderr.
    console_to_stderr(to_stdout);
    double seconds = 0;
    SweepStats stats;
    JuliaRun julia_run;
    std::string error;
    bool saved = false;
    const int ran = headless_run([&] {
        PROGINIT();
        if (julia) {
            saved = julia_save(o, picture_list()[static_cast<std::size_t>(o.picture_number - 1)],
                               julia_run, error);
            return drawn;
        }
        if (o.flight) {
            saved = flight_draw(o, error);
            return drawn;
        }
        if (o.samples != 0) {
            poster_draw(o, stats, seconds);
            saved = true;
            return drawn;
        }
        saved = picture_draw(o, stats, seconds, error);
        return drawn;
    });
    if (ran != drawn) {
        // Start-up ended the program (it says why on the console); without a
        // picture there is nothing to save.
        return fail("the screen could not be set up (exit code " + std::to_string(ran) + ")");
    }
    if (o.flight || julia || !saved) {
        // A flight or a Julia panel, or a recording that could not be written.
        PROGEXIT();
        if (!saved) {
            return fail(error);
        }
        return julia && o.stats ? julia_stats(julia_run, to_stdout) : 0;
    }

    if (to_stdout) {
        saved = png_write(stdout, error);
        if (!saved) {
            error = "cannot write the PNG to standard output: " + error;
        }
    } else if (!o.output.empty()) {  // else a recording alone
        saved = png_save(o.output, error);
    }
    const SweepStats& st = stats;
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
                      "%llu\nseconds: %.4f\n",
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
