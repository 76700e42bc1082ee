// Helpers for tests that run the program, or its start-up, on the headless
// back end.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cubic.h"
#include "app/proginit.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "platform/screen.h"

// The whole program with this command line (the program name first); its exit code.
inline int run_cubic(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    return headless_run([&] { return cubic_main(static_cast<int>(args.size()), argv.data()); });
}

// Start-up alone, with no command-line argument: 42 when PROGINIT returned,
// else the exit code that ended the program.
constexpr int kStarted = 42;
inline int run_proginit() {
    static char name[] = "cubic3d";
    char* argv[] = {name, nullptr};
    runtime_args(1, argv);
    return headless_run([] {
        PROGINIT();
        return kStarted;
    });
}

// The framebuffer as it is now.
inline std::vector<std::uint8_t> screen_now() {
    const std::uint8_t* p = screen_pixels();
    return std::vector<std::uint8_t>(p, p + screen_width() * screen_height());
}

// Pixels of colour index c in the rectangle [x0, x1) x [y0, y1) of a screen of width w.
inline int count_colour(const std::vector<std::uint8_t>& s, int w, int x0, int y0, int x1, int y1,
                        int c) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += s[static_cast<std::size_t>(y * w + x)] == c ? 1 : 0;
        }
    }
    return n;
}

// Sets an environment variable for the scope of a test.
class EnvSet {
  public:
    EnvSet(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~EnvSet() { unsetenv(name_); }
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

  private:
    const char* name_;
};
