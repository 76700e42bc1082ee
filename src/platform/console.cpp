// Console core: the key queue between the back end and the program, the
// speaker and the console text.
#include "platform/console.h"

#include <cstdio>
#include <deque>

#include "platform/i_backend.h"

namespace {

std::deque<std::uint8_t> keys;
ConsoleTap tap_fn = nullptr;
bool to_stderr = false;  // console text to stderr: stdout carries a tool's data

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
    std::FILE* to = to_stderr ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
    std::fflush(to);
    if (tap_fn != nullptr) {
        tap_fn(line);
    }
}

void key_push(std::uint8_t code) {
    keys.push_back(code);
}
void key_clear() {
    keys.clear();
}
void console_to_stderr(bool on) {
    to_stderr = on;
}

void console_tap(ConsoleTap tap) {
    tap_fn = tap;
}
