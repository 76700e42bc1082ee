// The window program without a display: one line on standard error that
// says why, in SDL's words, and no line of SDL's or of the display
// libraries' own (libwayland's about XDG_RUNTIME_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/child.h"

#ifdef C3_CUBICBIN

TEST(NoDisplay, OneLineWithSdlsReason) {
    struct NoDisplayCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> set;
        const char* why;  // what follows "no display could be opened: "
    };
    const NoDisplayCase cases[] = {
        {"nothing set",
         {},
         "SDL found no X11 or Wayland display, only its offscreen video driver (DISPLAY and "
         "WAYLAND_DISPLAY are not set)"},
        {"an invalid XDG_RUNTIME_DIR",
         {{"XDG_RUNTIME_DIR", "/nonexistent"}},
         "SDL found no X11 or Wayland display, only its offscreen video driver (DISPLAY and "
         "WAYLAND_DISPLAY are not set)"},
        {"an X display that is not there",
         {{"DISPLAY", ":97"}},
         "SDL found no X11 or Wayland display, only its offscreen video driver"},
        {"a Wayland display that is not there",
         {{"WAYLAND_DISPLAY", "wayland-97"}, {"XDG_RUNTIME_DIR", "/tmp"}},
         "SDL found no X11 or Wayland display, only its offscreen video driver"},
        {"the X11 driver asked for by name", {{"SDL_VIDEODRIVER", "x11"}}, "x11 not available"},
    };
    const std::string scratch = child::temp_dir();
    ASSERT_FALSE(scratch.empty());
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.what);
        child::Launch launch;
        launch.argv = {C3_CUBICBIN};
        launch.unset = {"DISPLAY",        "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER",
                        "CUBIC3D_WINDOW", "CUBIC3D_SCALE",   "CUBIC3D_ADAPTER", "SDL_AUDIODRIVER"};
        launch.set = c.set;
        // In the sanitizer build the display libraries (D-Bus) leave memory
        // behind at the end; our own code's leaks are looked for in-process.
        const char* asan = std::getenv("ASAN_OPTIONS");
        launch.set.push_back(
            {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
        launch.dir = scratch;
        const child::Result r = child::run(launch, scratch);
        EXPECT_EQ(r.exit, 1);
        EXPECT_EQ(r.out, "Fehler: -2 bei Graphic - INIT\n");
        EXPECT_EQ(r.err, std::string("cubic3d: no display could be opened: ") + c.why + "\n");
    }
    std::filesystem::remove_all(scratch);
}

#endif  // C3_CUBICBIN
