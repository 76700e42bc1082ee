// Console core: the key queue between the back end and the program, the
// speaker and the console text.
#include "platform/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/core.h"
#include "platform/i_backend.h"

namespace {

// As the PC's keyboard buffer: at most 15 keys wait, an extended key (0 and
// its scan code) counting as one; a key that does not fit rings the bell
// and is lost. Esc and Ctrl-C always fit, so that they are never lost and
// come after at most 15 keys typed ahead (a drawing takes one key after
// every slice); they keep their place, so that Enter and Esc typed ahead
// still start the next picture and stop it.
constexpr int kQueuedKeysMax = 15;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCtrlC = 3;

struct QueuedCode {
    std::uint8_t code;
    bool scan;  // the scan code that follows an extended key's 0
};

std::deque<QueuedCode> keys;
int queued_keys = 0;        // keys in the queue, an extended key once
bool after_zero = false;    // the last code pushed was an extended key's 0
bool zero_dropped = false;  // ... and it did not fit, so neither does its scan code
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
        backend_wait(-1);
    }
    const QueuedCode front = keys.front();
    keys.pop_front();
    // A key leaves the queue with its first code.
    if (!front.scan) {
        --queued_keys;
    }
    return front.code;
}

bool key_wait_until(std::uint64_t until_ms) {
    while (keys.empty()) {
        const std::uint64_t now = backend_ms();
        if (now >= until_ms) {
            return false;
        }
        backend_wait(static_cast<std::int32_t>(std::min<std::uint64_t>(until_ms - now, INT32_MAX)));
    }
    // A key that comes just as the time is up is too late: it waits.
    return backend_ms() < until_ms;
}

std::uint64_t clock_ms() {
    return backend_ms();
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
    if (after_zero) {
        after_zero = false;
        if (!zero_dropped) {
            keys.push_back({code, true});
        }
        return;
    }
    after_zero = code == 0;
    zero_dropped = false;
    if (queued_keys >= kQueuedKeysMax && code != kEsc && code != kCtrlC) {
        zero_dropped = code == 0;
        backend_bell();
        return;
    }
    keys.push_back({code, false});
    ++queued_keys;
}
void key_clear() {
    keys.clear();
    queued_keys = 0;
    after_zero = false;
    zero_dropped = false;
}
void console_reset() {
    key_clear();
    write_failure.clear();
}
void console_to_stderr(bool on) {
    to_stderr = on;
}

void console_tap(ConsoleTap tap) {
    tap_fn = tap;
}
