// Console core: the key queue between the back end and the program, the
// speaker and the console text.
#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/core.h"
#include "platform/i_backend.h"

namespace {

std::deque<std::uint8_t> keys;
ConsoleTap tap_fn = nullptr;
bool to_stderr = false;     // console text to stderr: stdout carries a tool's data
std::string write_failure;  // the first console line that did not get through

}  // namespace

bool KEYPRESSED() {
    backend_poll();
    return !keys.empty();
}

std::uint8_t READKEY() {
    while (keys.empty()) {
        backend_wait();
    }
    const std::uint8_t code = keys.front();
    keys.pop_front();
    return code;
}

void DELAY(std::uint16_t ms) {
    backend_delay(ms);
}
void SOUND(std::uint16_t hz) {
    backend_tone(hz);
}
void NOSOUND() {
    backend_tone(0);
}
void bell() {
    backend_bell();
}

void console_line(std::string_view line) {
    std::string reason;
    if (!write_text(to_stderr ? stderr : stdout, std::string(line) + '\n', reason) &&
        write_failure.empty()) {
        write_failure = reason;
    }
    if (tap_fn != nullptr) {
        tap_fn(line);
    }
}

std::string console_write_failure() {
    return write_failure;
}

bool write_text(std::FILE* to, std::string_view text, std::string& reason) {
    errno = 0;
    const bool all = std::fwrite(text.data(), 1, text.size(), to) == text.size();
    const int write_errno = errno;
    // Flushed here, so that a failure shows up now, with its reason.
    if (std::fflush(to) != 0 || !all || std::ferror(to)) {
        const int e = errno != 0 ? errno : write_errno;
        reason = e != 0 ? std::strerror(e) : "write error";
        std::clearerr(to);
        return false;
    }
    return true;
}

void key_push(std::uint8_t code) {
    keys.push_back(code);
}
void key_clear() {
    keys.clear();
}
void console_reset() {
    keys.clear();
    write_failure.clear();
}
void console_to_stderr(bool on) {
    to_stderr = on;
}

void console_tap(ConsoleTap tap) {
    tap_fn = tap;
}
