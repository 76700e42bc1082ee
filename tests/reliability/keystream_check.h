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
//                    and takes one more byte, its second code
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
    std::size_t taken = 0;  // key codes read from the keyboard, start-up's included
};

// The model: virtual time, the keys typed so far, and the rules.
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
        out.taken = r;
        return out;
    }

  private:
    struct Stall {};

    const Script& s;
    Outcome out;
    std::uint64_t now = 0;
    std::size_t d = 0;  // keys typed by now
    std::size_t r = 0;  // keys read
    bool demo = false;
    std::uint8_t CH = 0;

    static std::uint8_t up(std::uint8_t c) {
        return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
    }

    bool waiting() {
        while (d < s.keys.size() && s.keys[d].at <= now) {
            ++d;
        }
        return d > r;
    }
    std::uint8_t read() {
        if (!waiting()) {
            if (d == s.keys.size() || s.keys[d].at > s.limit) {
                throw Stall{};
            }
            now = std::max(now, s.keys[d].at);
            waiting();
        }
        return s.keys[r++].code;
    }
    void DELAY(std::uint64_t ms) {
        if (now + ms > s.limit) {
            throw Stall{};
        }
        now += ms;
    }
    void bell() { out.bells.push_back(now); }

    // The keyboard wait: D switches the demo mode, Space pauses, an
    // extended key rings, Esc and Ctrl-C are Esc; in demo mode 1000 polls of
    // 10 ms without a key outside a pause give the default.
    void GETCH(std::uint8_t def) {
        bool pause = false;
        int idle = 0;
        do {
            if (waiting()) {
                idle = 0;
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
            } else {
                DELAY(10);
                idle = (demo && !pause) ? idle + 1 : 0;
            }
        } while (idle < 1000);
        CH = def;
    }

    void program() {
        // Start-up empties the keyboard buffer at 0 ms.
        waiting();
        r = d;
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
    // What was not read is still in the script or in the key queue; keys
    // are read in the order they were typed, so the rest is a prefix.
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

    // Rules that hold whatever the model says, over the first codes of the
    // keys taken.
    int dkeys = 0;
    std::size_t refusable = 0;
    std::uint8_t last = 0;
    for (std::size_t i = 0; i < got.taken; ++i) {
        const Key& k = s.keys[i];
        if (k.second) {
            continue;
        }
        last = k.code;
        if (k.at == 0) {
            continue;  // dropped by start-up
        }
        dkeys += (k.code == 'D' || k.code == 'd') ? 1 : 0;
        const bool neverrings = k.code == kCRKey || k.code == kEscKey || k.code == kCtrlC ||
                                k.code == 'D' || k.code == 'd' || k.code == kSpace;
        refusable += neverrings ? 0 : 1;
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

    // The model.
    const Outcome want = Model(s).outcome();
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
