// The key stream through the whole picture cycle. A byte string becomes a
// key script with virtual delays on the headless back end; the program runs
// it on a small screen, and what it did (exit, bells, beeps, demo switch,
// keys taken) is compared with a model of the key rules written on its own:
// the command table of the wait after a picture, the keyboard wait with its
// pause and demo timeout, and the keys between two slices.
//
// Used by the libFuzzer target and by the test that replays its corpus.
//
// Input format:
//   byte 0, byte 1   screen width and height: 1 + byte mod kSideMax
//   then events      a gap byte, then a key byte; key 0 is an extended key
//                    and takes one more byte, its second code; E and e
//                    (explore mode) are left out
// The gap byte g waits (g >> 2) units of 1, 10, 100 or 1000 ms (g & 3)
// after the key before. Keys at 0 ms come before start-up has emptied the
// keyboard buffer, so they are dropped; the model knows that.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/cubic.h"
#include "common/state.h"
#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "support/program.h"

namespace keystream {

constexpr int kSideMax = 72;              // keeps a picture to a few milliseconds
constexpr std::uint64_t kAtMax = 600000;  // no key after ten minutes of virtual time
constexpr std::uint64_t kTail = 25000;    // the run goes on this long after the last key
constexpr std::uint64_t kUnits[4] = {1, 10, 100, 1000};

constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kCRKey = 13;
constexpr std::uint8_t kEscKey = 27;
constexpr std::uint8_t kSpace = 32;

struct Key {
    std::uint64_t at;
    std::uint8_t code;
    bool second;  // the second code of an extended key
};

struct Script {
    int w = 64, h = 64;
    std::vector<Key> keys;  // in the order they are typed; at never falls
    std::uint64_t limit = kTail;
};

inline Script decode(const std::uint8_t* data, std::size_t size) {
    Script s;
    std::size_t i = 0;
    if (i < size) {
        s.w = 1 + data[i++] % kSideMax;
    }
    if (i < size) {
        s.h = 1 + data[i++] % kSideMax;
    }
    std::uint64_t at = 0;
    while (i + 1 < size) {
        const std::uint8_t gap = data[i++];
        at += static_cast<std::uint64_t>(gap >> 2) * kUnits[gap & 3];
        if (at > kAtMax) {
            break;
        }
        const std::uint8_t code = data[i++];
        if (code == 'E' || code == 'e') {
            // E after a picture opens explore mode, whose keys are a world
            // of their own (tests/app/explore_mode_test.cpp, the window
            // tests): the stream keeps to the picture cycle.
            continue;
        }
        if (code != 0) {
            s.keys.push_back({at, code, false});
        } else if (i < size) {
            s.keys.push_back({at, 0, false});
            s.keys.push_back({at, data[i++], true});
        }
    }
    s.limit = (s.keys.empty() ? 0 : s.keys.back().at) + kTail;
    return s;
}

// What a run did.
struct Outcome {
    int exit = 0;                      // 0, or kHeadlessStalled when it waited past the limit
    std::vector<std::uint64_t> bells;  // virtual times
    int picture_beeps = 0;             // end-of-picture beeps
    bool DEMOON = false;
    std::size_t taken = 0;  // key codes out of the script and not in the queue at the end
};

// What the model read: the keys (their first codes' places in the script)
// that start-up dropped and that the program took after it, and how many
// did not fit into the keyboard buffer.
struct ModelReads {
    std::vector<std::size_t> dropped_by_start;
    std::vector<std::size_t> read;
    std::size_t lost = 0;
};

// The model: virtual time, the keys typed so far, the keyboard buffer and
// the rules.
class Model {
  public:
    explicit Model(const Script& s) : s(s) {}

    Outcome outcome() {
        try {
            program();
            out.exit = 0;
        } catch (const Stall&) {
            out.exit = kHeadlessStalled;
        }
        out.DEMOON = demo;
        out.taken = d - buffer.size();
        return out;
    }
    const ModelReads& reads() const { return seen; }

  private:
    struct Stall {};
    // The keyboard buffer holds 15 keys, an extended key as one; a key that
    // does not fit rings and is lost, its second code with it. Esc and
    // Ctrl-C always fit.
    static constexpr std::size_t kBufferKeys = 15;
    struct Queued {
        std::size_t at;  // place in the script
        bool second;
    };

    const Script& s;
    Outcome out;
    ModelReads seen;
    std::uint64_t now = 0;
    std::size_t d = 0;  // key codes typed by now, each into the buffer or lost
    std::vector<Queued> buffer;
    bool lost_first = false;  // the last first code did not fit
    bool starting = true;
    bool demo = false;
    std::uint8_t CH = 0;

    static std::uint8_t up(std::uint8_t c) {
        return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
    }

    // The keys typed by now go into the buffer; true when there were any.
    bool deliver() {
        bool any = false;
        for (; d < s.keys.size() && s.keys[d].at <= now; ++d) {
            any = true;
            const Key& k = s.keys[d];
            if (k.second) {
                if (!lost_first) {
                    buffer.push_back({d, true});
                }
                continue;
            }
            std::size_t keys = 0;
            for (const Queued& q : buffer) {
                keys += q.second ? 0 : 1;
            }
            lost_first = false;
            if (keys >= kBufferKeys && k.code != kEscKey && k.code != kCtrlC) {
                lost_first = true;
                ++seen.lost;
                bell();
            } else {
                buffer.push_back({d, false});
            }
        }
        return any;
    }
    // KEYPRESSED.
    bool waiting() {
        deliver();
        return !buffer.empty();
    }
    // The back end's wait: until the next key, or ms (none: no limit).
    void wait(bool limited, std::uint64_t ms) {
        if (!deliver()) {
            const bool next = d < s.keys.size();
            const std::uint64_t key_at = next ? std::max(now, s.keys[d].at) : UINT64_MAX;
            if (limited && now + ms < key_at) {
                if (now + ms > s.limit) {
                    throw Stall{};
                }
                now += ms;
            } else {
                if (!next || key_at > s.limit) {
                    throw Stall{};
                }
                now = key_at;
            }
        }
        deliver();
    }
    std::uint8_t read() {
        while (buffer.empty()) {
            wait(false, 0);
        }
        const Queued q = buffer.front();
        buffer.erase(buffer.begin());
        if (!q.second) {
            (starting ? seen.dropped_by_start : seen.read).push_back(q.at);
        }
        return s.keys[q.at].code;
    }
    // Until a key waits (true) or the time comes (false).
    bool wait_until(std::uint64_t until) {
        while (buffer.empty()) {
            if (now >= until) {
                return false;
            }
            wait(until != UINT64_MAX, until - now);
        }
        return now < until;
    }
    void DELAY(std::uint64_t ms) {
        if (now + ms > s.limit) {
            throw Stall{};
        }
        now += ms;
        deliver();
    }
    void bell() { out.bells.push_back(now); }

    // The keyboard wait: D switches the demo mode, Space pauses, an
    // extended key rings, Esc and Ctrl-C are Esc; in demo mode ten seconds
    // without a key outside a pause give the default.
    void GETCH(std::uint8_t def) {
        bool pause = false;
        std::uint64_t idle_from = now;
        for (;;) {
            if (waiting()) {
                idle_from = now;
                CH = read();
                if (up(CH) == 'D') {
                    demo = !demo;
                    CH = 0;
                    return;
                }
                if (CH == kSpace) {
                    pause = !pause;
                    CH = 0;
                    if (!pause) {
                        return;
                    }
                } else if (CH == 0) {
                    read();
                    bell();
                    if (!pause) {
                        return;
                    }
                } else if (CH == kEscKey || CH == kCtrlC) {
                    CH = kEscKey;
                    return;
                } else {
                    return;
                }
            } else if (!wait_until(demo && !pause ? idle_from + 10000 : UINT64_MAX)) {
                break;
            }
        }
        CH = def;
    }

    void program() {
        // Start-up empties the keyboard buffer at 0 ms.
        while (waiting()) {
            read();
        }
        starting = false;
        const int n = std::min(s.w, s.h) - 1;
        const int slices = std::max(0, std::min((n + 1) / 2 - 2, 256));
        for (;;) {
            // The drawing looks at the keyboard after every slice.
            CH = 0;
            for (int z = 0; z < slices && CH == 0; ++z) {
                if (waiting()) {
                    GETCH(0);
                }
                if (CH != 0 && CH != kCRKey && CH != kEscKey) {
                    CH = 0;
                    bell();
                }
            }
            ++out.picture_beeps;
            DELAY(50);
            std::uint8_t def = 'A';
            do {
                GETCH(def);
                def = kCRKey;
                const std::uint8_t u = up(CH);
                if (u != 0 && u != kCRKey && u != kEscKey && u != 'A' && u != 'T') {
                    bell();
                }
            } while (CH != kCRKey && CH != kEscKey);
            if (CH == kEscKey) {
                return;
            }
        }
    }
};

inline std::string times(const std::vector<std::uint64_t>& v) {
    std::string s = "[";
    for (const std::uint64_t t : v) {
        if (s.size() > 1) {
            s += ' ';
        }
        s += std::to_string(t);
    }
    s += ']';
    return s;
}

// Runs the program on the input; an empty result, or what went wrong.
inline std::string check(const std::uint8_t* data, std::size_t size) {
    const Script s = decode(data, size);
    reset_program();
    screen_custom(s.w, s.h);
    // What the keys do does not depend on how the rows of a slice are
    // shared out; two threads keep the pool in the run and each input quick.
    once_state.threads = 2;
    for (const Key& k : s.keys) {
        headless_key(k.at, k.code);
    }
    headless_set_limit(s.limit);
    static char name[] = "cubic3d";
    char* argv[] = {name, nullptr};
    Outcome got;
    got.exit = headless_run([&argv] { return cubic_main(1, argv); });
    got.bells = headless_bells();
    for (const HeadlessTone& t : headless_tones()) {
        got.picture_beeps += t.hz == 440 ? 1 : 0;
    }
    got.DEMOON = run_state.DEMOON;
    // What was not taken is still in the script or in the key queue.
    std::size_t queued = 0;
    while (KEYPRESSED()) {
        READKEY();
        ++queued;
    }
    got.taken = s.keys.size() - queued - headless_pending_keys();
    const bool open = headless_graph_open();
    const int closes = headless_close_count();
    const std::size_t lines = headless_console().size();
    const bool held = once_state.AHIDOLDPTR != nullptr;
    // A run that waited past the limit never reached PROGEXIT; give the
    // block back as the end of the process would.
    if (held) {
        free_mem(once_state.AHIDOLDPTR);
        once_state.AHIDOLDPTR = nullptr;
    }

    const std::string where = "screen " + std::to_string(s.w) + "x" + std::to_string(s.h) + ", " +
                              std::to_string(s.keys.size()) + " key codes: ";
    if (got.exit != 0 && got.exit != kHeadlessStalled) {
        return where + "exit code " + std::to_string(got.exit);
    }
    if (lines != 0) {
        return where + "console text";
    }

    // The model, and rules that hold whatever it says, over the keys it
    // read: those the program took after start-up.
    Model model(s);
    const Outcome want = model.outcome();
    const ModelReads& reads = model.reads();
    int dkeys = 0;
    std::size_t refusable = reads.lost;
    std::uint8_t last = 0;
    for (const std::size_t i : reads.read) {
        const Key& k = s.keys[i];
        last = k.code;
        dkeys += (k.code == 'D' || k.code == 'd') ? 1 : 0;
        const bool neverrings = k.code == kCRKey || k.code == kEscKey || k.code == kCtrlC ||
                                k.code == 'D' || k.code == 'd' || k.code == kSpace;
        refusable += neverrings ? 0 : 1;
    }
    for (const std::size_t i : reads.dropped_by_start) {
        if (s.keys[i].at != 0) {
            return where + "start-up dropped a key typed after it";
        }
    }
    if (got.DEMOON != (dkeys % 2 == 1)) {
        return where + "demo mode " + (got.DEMOON ? "on" : "off") + " after " +
               std::to_string(dkeys) + " D keys";
    }
    if (got.bells.size() > refusable) {
        return where + std::to_string(got.bells.size()) + " bells for " +
               std::to_string(refusable) + " keys that may ring";
    }
    if (got.exit == 0) {
        if (last != kEscKey && last != kCtrlC) {
            return where + "ended after key " + std::to_string(last) + ", not Esc or Ctrl-C";
        }
        if (open || closes != 1 || held) {
            return where + "ended without leaving graphics once or returning the block";
        }
    } else if (!open || !held) {
        return where + "stalled with graphics closed or without the block";
    }

    // The model itself.
    if (got.exit != want.exit) {
        return where + "exit " + std::to_string(got.exit) + ", model " + std::to_string(want.exit);
    }
    if (got.taken != want.taken) {
        return where + std::to_string(got.taken) + " key codes read, model " +
               std::to_string(want.taken);
    }
    if (got.bells != want.bells) {
        return where + "bells at " + times(got.bells) + ", model " + times(want.bells);
    }
    if (got.picture_beeps != want.picture_beeps) {
        return where + std::to_string(got.picture_beeps) + " pictures, model " +
               std::to_string(want.picture_beeps);
    }
    if (got.DEMOON != want.DEMOON) {
        return where + "demo mode " + (got.DEMOON ? "on" : "off") + ", model differs";
    }
    return {};
}

}  // namespace keystream
