/*
 * Each step reads the steady clock, returns early when it comes too soon, and otherwise overwrites
 * one terminal line with the text from progress_text; the destructor clears that line only if a
 * step has drawn it.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

#include "frames.h"

namespace {

constexpr double kQuietSeconds = 1.0;   // a run this short shows nothing
constexpr double kRedrawSeconds = 0.2;  // the line is rewritten at most this often

}  // namespace

Progress::Progress(std::string unit, long all, bool quiet)
    : unit_(std::move(unit)),
      all_(all),
      on_(!quiet && isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

Progress::~Progress() {
    if (shown_) {
        std::fputs("\r\033[K", stderr);  // the line goes again
    }
}

void Progress::step(long done) {
    if (!on_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Before the first draw only the quiet second counts; the redraw gap applies once shown_ is
    // set.
    if (seconds < kQuietSeconds ||
        (shown_ && std::chrono::duration<double>(now - last_).count() < kRedrawSeconds)) {
        return;
    }
    last_ = now;
    shown_ = true;
    std::fprintf(stderr, "\r\033[K%s", progress_text(unit_, done, all_, seconds).c_str());
}
