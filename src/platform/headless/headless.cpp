// The headless back end: the platform core's I_* functions on a virtual
// clock and a key script, for tests, benchmarks and the render tool.
//
// Virtual time only moves forward by DELAY and by READKEY waiting for the
// next scripted key, so a run of minutes of virtual time takes as long as
// the computing in it. The key script is kept sorted by time and consumed
// from the front; nothing in it is searched from the start again.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "platform/core.h"
#include "platform/graph.h"
#include "platform/i_backend.h"
#include "platform/png/png.h"
#include "platform/present.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/strip.h"

namespace {

constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;
constexpr std::int32_t kNoon = 12 * 60 * 60 * 100;
constexpr std::uint64_t kStallSlack = 60 * 60 * 1000;  // default limit: 1 hour after the last key

// A scripted key, or a pointer move, button or wheel turn at its place
// among them.
struct ScriptKey {
    enum class Kind { Key, Pointer, PointerOff, Wheel, Button };
    std::uint64_t at;
    std::uint8_t code;  // Button: 1 down, 0 up
    Kind kind = Kind::Key;
    PointerAt pointer{};  // Pointer: where; Wheel: x holds the turns
};

struct Headless {
    std::uint64_t now = 0;
    std::int32_t tod0 = kNoon;
    std::vector<ScriptKey> script;  // sorted by at; script[next ...] are still to come
    std::size_t next = 0;
    std::uint64_t last_at = 0;
    bool limit_set = false;
    std::uint64_t limit = 0;
    bool display = true;
    bool open = false;
    int closes = 0;
    std::vector<HeadlessTone> tones;
    std::vector<std::uint64_t> bells;
    std::vector<std::string> console;
    std::function<void(std::uint64_t)> on_poll;
    bool real_clock = false;
    std::uint64_t shown = 0;  // screen_version when the framebuffer was last shown
    int presents = 0;
    std::int32_t refresh_us = 16667;  // a display of 60 Hz
    std::string shared;               // what backend_share_view was last given
};

Headless hl;
int run_depth = 0;  // headless_run calls in progress

// Thrown by a stalled wait inside headless_run, caught there, like halt's
// ProgramEnd. It is not std::exception, so that nothing on the way can
// mistake it for an error of its own.
struct StallUnwind {};

void record_line(std::string_view line) {
    hl.console.emplace_back(line);
}

// Console lines are recorded from the start, not only after headless_reset.
[[maybe_unused]] const bool tapped = (console_tap(&record_line), true);

std::uint64_t limit_now() {
    return hl.limit_set ? hl.limit : hl.last_at + kStallSlack;
}

[[noreturn]] void stall() {
    if (run_depth > 0) {
        throw StallUnwind{};
    }
    throw std::runtime_error("headless: the program waits for a key that never comes (" +
                             std::to_string(hl.now) + " ms of virtual time)");
}

// Scripted keys that are due go into the key queue; true when there were any.
bool deliver() {
    bool any = false;
    while (hl.next < hl.script.size() && hl.script[hl.next].at <= hl.now) {
        const ScriptKey& k = hl.script[hl.next];
        switch (k.kind) {
            case ScriptKey::Kind::Key:
                key_push(k.code);
                break;
            case ScriptKey::Kind::Pointer:
                pointer_moved(k.pointer);
                break;
            case ScriptKey::Kind::PointerOff:
                pointer_moved(std::nullopt);
                break;
            case ScriptKey::Kind::Wheel:
                pointer_wheel(k.pointer.x);
                break;
            case ScriptKey::Kind::Button:
                pointer_button(k.code != 0);
                break;
        }
        ++hl.next;
        any = true;
    }
    return any;
}

void on_poll() {
    // The poll presents, as a window's does, unless presentation is held.
    if (!screen_held()) {
        hl.shown = screen_version();
    }
    if (hl.on_poll) {
        hl.on_poll(hl.now);
    }
}

}  // namespace

std::int16_t backend_open(int, int, bool) {
    if (!hl.display) {
        return GRNOTDETECTED;
    }
    hl.open = true;
    return GROK;
}

std::string backend_open_failure() {
    return {};
}

void backend_close() {
    ++hl.closes;
    hl.open = false;
}

void backend_poll() {
    on_poll();
    deliver();
}

void backend_wait(std::int32_t ms) {
    if (!deliver()) {
        const bool key_next = hl.next < hl.script.size();
        const std::uint64_t key_at =
            key_next ? std::max(hl.now, hl.script[hl.next].at) : UINT64_MAX;
        if (ms >= 0 && hl.now + static_cast<std::uint64_t>(ms) < key_at) {
            // The time is up before the next scripted key: as DELAY.
            const std::uint64_t until = hl.now + static_cast<std::uint64_t>(ms);
            if (until > limit_now()) {
                hl.now = std::max(hl.now, limit_now());
                stall();
            }
            hl.now = until;
        } else {
            if (!key_next || key_at > limit_now()) {
                stall();
            }
            hl.now = key_at;
        }
    }
    on_poll();
    deliver();
}

std::uint64_t backend_ms() {
    return hl.now;
}

void backend_delay(std::uint16_t ms) {
    const std::uint64_t until = hl.now + ms;
    if (until > limit_now()) {
        hl.now = std::max(hl.now, limit_now());
        stall();
    }
    hl.now = until;
    on_poll();
    deliver();
}

void backend_present() {
    hl.shown = screen_version();
    ++hl.presents;
}

void backend_tone(std::uint16_t hz) {
    hl.tones.push_back({hl.now, hz});
}
void backend_bell() {
    hl.bells.push_back(hl.now);
}

bool backend_offer_text(const std::string&, const std::string&) {
    return false;
}

void backend_share_view(const std::string& address) {
    hl.shared = address;
}

std::string headless_shared_view() {
    return hl.shared;
}

std::int32_t backend_refresh_us() {
    return hl.refresh_us;
}

void headless_set_refresh_us(std::int32_t us) {
    hl.refresh_us = us;
}

std::int32_t backend_time_of_day() {
    if (hl.real_clock) {
        return local_time_of_day();
    }
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(hl.tod0) + hl.now / 10) %
                                     kHundredthsPerDay);
}

void backend_halt() {
    std::fflush(nullptr);
}

void headless_reset() {
    hl = Headless{};
    core_reset();
    console_tap(&record_line);
}

void headless_set_time_of_day(std::int32_t hundredths) {
    hl.tod0 = (hundredths % kHundredthsPerDay + kHundredthsPerDay) % kHundredthsPerDay;
}

std::uint64_t headless_now() {
    return hl.now;
}

void headless_real_clock(bool on) {
    hl.real_clock = on;
}

namespace {

void script(const ScriptKey& key) {
    const std::uint64_t at_ms = key.at;
    std::vector<ScriptKey>& s = hl.script;
    if (hl.next == s.size() || s.back().at <= at_ms) {
        s.push_back(key);
    } else {
        // Among keys of the same time the one scripted first comes first.
        const auto pos =
            std::upper_bound(s.begin() + static_cast<std::ptrdiff_t>(hl.next), s.end(), at_ms,
                             [](std::uint64_t t, const ScriptKey& k) { return t < k.at; });
        s.insert(pos, key);
    }
    hl.last_at = std::max(hl.last_at, at_ms);
}

}  // namespace

void headless_key(std::uint64_t at_ms, std::uint8_t code) {
    script({at_ms, code});
}

void headless_pointer(std::uint64_t at_ms, std::optional<PointerAt> at) {
    script({at_ms, 0, at ? ScriptKey::Kind::Pointer : ScriptKey::Kind::PointerOff,
            at.value_or(PointerAt{})});
}

void headless_wheel(std::uint64_t at_ms, int turns) {
    script({at_ms, 0, ScriptKey::Kind::Wheel, {turns, 0}});
}

void headless_button(std::uint64_t at_ms, bool down) {
    script({at_ms, static_cast<std::uint8_t>(down ? 1 : 0), ScriptKey::Kind::Button});
}

void headless_keys(std::uint64_t at_ms, const std::vector<std::uint8_t>& codes) {
    for (const std::uint8_t code : codes) {
        headless_key(at_ms, code);
    }
}

std::size_t headless_pending_keys() {
    return hl.script.size() - hl.next;
}

void headless_set_limit(std::uint64_t at_ms) {
    hl.limit_set = true;
    hl.limit = at_ms;
}

void headless_set_display(bool available) {
    hl.display = available;
}

const std::vector<HeadlessTone>& headless_tones() {
    return hl.tones;
}
const std::vector<std::uint64_t>& headless_bells() {
    return hl.bells;
}
const std::vector<std::string>& headless_console() {
    return hl.console;
}

int headless_run(const std::function<int()>& fn) {
    struct DepthGuard {
        DepthGuard() { ++run_depth; }
        ~DepthGuard() { --run_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    } guard;
    try {
        return fn();
    } catch (const ProgramEnd& end) {
        return end.code;
    } catch (const StallUnwind&) {
        return kHeadlessStalled;
    }
}

void headless_on_poll(std::function<void(std::uint64_t now_ms)> fn) {
    hl.on_poll = std::move(fn);
}

std::uint64_t headless_shown_version() {
    return hl.shown;
}
int headless_present_count() {
    return hl.presents;
}

bool headless_graph_open() {
    return hl.open;
}
int headless_close_count() {
    return hl.closes;
}

bool headless_save_png(const std::string& path, std::string& error) {
    return png_save(path, error);
}
