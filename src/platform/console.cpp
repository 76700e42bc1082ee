// Console core: the key queue between the back end and the program, the
// speaker and the console text.
#include "platform/console.h"

#include <cstdio>
#include <deque>

#include "platform/i_backend.h"

namespace {

std::deque<std::uint8_t> KEYS;
CONSOLETAPTYP TAP = nullptr;
bool TOSTDERR = false;  // console text to stderr: stdout carries a tool's data

}  // namespace

bool KEYPRESSED() {
    I_POLL();
    return !KEYS.empty();
}

std::uint8_t READKEY() {
    while (KEYS.empty()) {
        I_WAIT();
    }
    const std::uint8_t code = KEYS.front();
    KEYS.pop_front();
    return code;
}

void DELAY(std::uint16_t ms) {
    I_DELAY(ms);
}
void SOUND(std::uint16_t hz) {
    I_TONE(hz);
}
void NOSOUND() {
    I_TONE(0);
}
void BELL() {
    I_BELL();
}

void CONSOLELINE(std::string_view line) {
    std::FILE* to = TOSTDERR ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
    std::fflush(to);
    if (TAP != nullptr) {
        TAP(line);
    }
}

void KEYPUSH(std::uint8_t code) {
    KEYS.push_back(code);
}
void KEYCLEAR() {
    KEYS.clear();
}
void CONSOLETOSTDERR(bool on) {
    TOSTDERR = on;
}

void CONSOLETAP(CONSOLETAPTYP tap) {
    TAP = tap;
}
