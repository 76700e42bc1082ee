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
//   byte 0, byte 1   screen width and height: 1 + byte mod SIDEMAX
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

namespace KEYSTREAM {

constexpr int SIDEMAX = 72;              // keeps a picture to a few milliseconds
constexpr std::uint64_t ATMAX = 600000;  // no key after ten minutes of virtual time
constexpr std::uint64_t TAIL = 25000;    // the run goes on this long after the last key
constexpr std::uint64_t UNITS[4] = {1, 10, 100, 1000};

constexpr std::uint8_t CTRLC = 3;
constexpr std::uint8_t CRKEY = 13;
constexpr std::uint8_t ESCKEY = 27;
constexpr std::uint8_t SPACE = 32;

struct KEYTYP {
    std::uint64_t AT;
    std::uint8_t CODE;
    bool SECOND;  // the second code of an extended key
};

struct SCRIPTTYP {
    int W = 64, H = 64;
    std::vector<KEYTYP> KEYS;  // in the order they are typed; AT never falls
    std::uint64_t LIMIT = TAIL;
};

inline SCRIPTTYP DECODE(const std::uint8_t* data, std::size_t size) {
    SCRIPTTYP s;
    std::size_t i = 0;
    if (i < size) {
        s.W = 1 + data[i++] % SIDEMAX;
    }
    if (i < size) {
        s.H = 1 + data[i++] % SIDEMAX;
    }
    std::uint64_t at = 0;
    while (i + 1 < size) {
        const std::uint8_t gap = data[i++];
        at += static_cast<std::uint64_t>(gap >> 2) * UNITS[gap & 3];
        if (at > ATMAX) {
            break;
        }
        const std::uint8_t code = data[i++];
        if (code != 0) {
            s.KEYS.push_back({at, code, false});
        } else if (i < size) {
            s.KEYS.push_back({at, 0, false});
            s.KEYS.push_back({at, data[i++], true});
        }
    }
    s.LIMIT = (s.KEYS.empty() ? 0 : s.KEYS.back().AT) + TAIL;
    return s;
}

// What a run did.
struct OUTCOMETYP {
    int EXIT = 0;                      // 0, or HLSTALLED when it waited past the limit
    std::vector<std::uint64_t> BELLS;  // virtual times
    int PICTURES = 0;                  // end-of-picture beeps
    bool DEMOON = false;
    std::size_t TAKEN = 0;  // key codes read from the keyboard, start-up's included
};

// The model: virtual time, the keys typed so far, and the rules.
class MODEL {
  public:
    explicit MODEL(const SCRIPTTYP& s) : S(s) {}

    OUTCOMETYP OUTCOME() {
        try {
            PROGRAM();
            OUT.EXIT = 0;
        } catch (const STALLTYP&) {
            OUT.EXIT = HLSTALLED;
        }
        OUT.DEMOON = DEMO;
        OUT.TAKEN = R;
        return OUT;
    }

  private:
    struct STALLTYP {};

    const SCRIPTTYP& S;
    OUTCOMETYP OUT;
    std::uint64_t NOW = 0;
    std::size_t D = 0;  // keys typed by NOW
    std::size_t R = 0;  // keys read
    bool DEMO = false;
    std::uint8_t CH = 0;

    static std::uint8_t UP(std::uint8_t c) {
        return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
    }

    bool WAITING() {
        while (D < S.KEYS.size() && S.KEYS[D].AT <= NOW) {
            ++D;
        }
        return D > R;
    }
    std::uint8_t READ() {
        if (!WAITING()) {
            if (D == S.KEYS.size() || S.KEYS[D].AT > S.LIMIT) {
                throw STALLTYP{};
            }
            NOW = std::max(NOW, S.KEYS[D].AT);
            WAITING();
        }
        return S.KEYS[R++].CODE;
    }
    void DELAY(std::uint64_t ms) {
        if (NOW + ms > S.LIMIT) {
            throw STALLTYP{};
        }
        NOW += ms;
    }
    void BELL() { OUT.BELLS.push_back(NOW); }

    // The keyboard wait: D switches the demo mode, Space pauses, an
    // extended key rings, Esc and Ctrl-C are Esc; in demo mode 1000 polls of
    // 10 ms without a key outside a pause give the default.
    void GETCH(std::uint8_t def) {
        bool pause = false;
        int idle = 0;
        do {
            if (WAITING()) {
                idle = 0;
                CH = READ();
                if (UP(CH) == 'D') {
                    DEMO = !DEMO;
                    CH = 0;
                    return;
                }
                if (CH == SPACE) {
                    pause = !pause;
                    CH = 0;
                    if (!pause) {
                        return;
                    }
                } else if (CH == 0) {
                    READ();
                    BELL();
                    if (!pause) {
                        return;
                    }
                } else if (CH == ESCKEY || CH == CTRLC) {
                    CH = ESCKEY;
                    return;
                } else {
                    return;
                }
            } else {
                DELAY(10);
                idle = (DEMO && !pause) ? idle + 1 : 0;
            }
        } while (idle < 1000);
        CH = def;
    }

    void PROGRAM() {
        // Start-up empties the keyboard buffer at 0 ms.
        WAITING();
        R = D;
        const int n = std::min(S.W, S.H) - 1;
        const int slices = std::max(0, std::min((n + 1) / 2 - 2, 256));
        for (;;) {
            // The drawing looks at the keyboard after every slice.
            CH = 0;
            for (int z = 0; z < slices && CH == 0; ++z) {
                if (WAITING()) {
                    GETCH(0);
                }
                if (CH != 0 && CH != CRKEY && CH != ESCKEY) {
                    CH = 0;
                    BELL();
                }
            }
            ++OUT.PICTURES;
            DELAY(50);
            std::uint8_t def = 'A';
            do {
                GETCH(def);
                def = CRKEY;
                const std::uint8_t u = UP(CH);
                if (u != 0 && u != CRKEY && u != ESCKEY && u != 'A' && u != 'T') {
                    BELL();
                }
            } while (CH != CRKEY && CH != ESCKEY);
            if (CH == ESCKEY) {
                return;
            }
        }
    }
};

inline std::string TIMES(const std::vector<std::uint64_t>& v) {
    std::string s;
    for (const std::uint64_t t : v) {
        s += (s.empty() ? "" : " ") + std::to_string(t);
    }
    return "[" + s + "]";
}

// Runs the program on the input; an empty result, or what went wrong.
inline std::string CHECK(const std::uint8_t* data, std::size_t size) {
    const SCRIPTTYP s = DECODE(data, size);
    HLRESET();
    SCRCUSTOM(s.W, s.H);
    // What the keys do does not depend on how the rows of a slice are
    // shared out; two threads keep the pool in the run and each input quick.
    ONCE.THREADS = 2;
    for (const KEYTYP& k : s.KEYS) {
        HLKEY(k.AT, k.CODE);
    }
    HLSETLIMIT(s.LIMIT);
    static char NAME[] = "cubic3d";
    char* argv[] = {NAME, nullptr};
    OUTCOMETYP got;
    got.EXIT = HLRUN([&argv] { return CUBICMAIN(1, argv); });
    got.BELLS = HLBELLS();
    for (const HLTONE& t : HLTONES()) {
        got.PICTURES += t.hz == 440 ? 1 : 0;
    }
    got.DEMOON = RUN.DEMOON;
    // What was not read is still in the script or in the key queue; keys
    // are read in the order they were typed, so the rest is a prefix.
    std::size_t queued = 0;
    while (KEYPRESSED()) {
        READKEY();
        ++queued;
    }
    got.TAKEN = s.KEYS.size() - queued - HLPENDINGKEYS();
    const bool open = HLGRAPHOPEN();
    const int closes = HLCLOSECOUNT();
    const std::size_t lines = HLCONSOLE().size();
    const bool held = ONCE.AHIDOLDPTR != nullptr;
    // A run that waited past the limit never reached PROGEXIT; give the
    // block back as the end of the process would.
    if (held) {
        FREEMEM(ONCE.AHIDOLDPTR);
        ONCE.AHIDOLDPTR = nullptr;
    }

    const std::string where = "screen " + std::to_string(s.W) + "x" + std::to_string(s.H) + ", " +
                              std::to_string(s.KEYS.size()) + " key codes: ";
    if (got.EXIT != 0 && got.EXIT != HLSTALLED) {
        return where + "exit code " + std::to_string(got.EXIT);
    }
    if (lines != 0) {
        return where + "console text";
    }

    // Rules that hold whatever the model says, over the first codes of the
    // keys taken.
    int dkeys = 0;
    std::size_t refusable = 0;
    std::uint8_t last = 0;
    for (std::size_t i = 0; i < got.TAKEN; ++i) {
        const KEYTYP& k = s.KEYS[i];
        if (k.SECOND) {
            continue;
        }
        last = k.CODE;
        if (k.AT == 0) {
            continue;  // dropped by start-up
        }
        dkeys += (k.CODE == 'D' || k.CODE == 'd') ? 1 : 0;
        const bool neverrings = k.CODE == CRKEY || k.CODE == ESCKEY || k.CODE == CTRLC ||
                                k.CODE == 'D' || k.CODE == 'd' || k.CODE == SPACE;
        refusable += neverrings ? 0 : 1;
    }
    if (got.DEMOON != (dkeys % 2 == 1)) {
        return where + "demo mode " + (got.DEMOON ? "on" : "off") + " after " +
               std::to_string(dkeys) + " D keys";
    }
    if (got.BELLS.size() > refusable) {
        return where + std::to_string(got.BELLS.size()) + " bells for " +
               std::to_string(refusable) + " keys that may ring";
    }
    if (got.EXIT == 0) {
        if (last != ESCKEY && last != CTRLC) {
            return where + "ended after key " + std::to_string(last) + ", not Esc or Ctrl-C";
        }
        if (open || closes != 1 || held) {
            return where + "ended without leaving graphics once or returning the block";
        }
    } else if (!open || !held) {
        return where + "stalled with graphics closed or without the block";
    }

    // The model.
    const OUTCOMETYP want = MODEL(s).OUTCOME();
    if (got.EXIT != want.EXIT) {
        return where + "exit " + std::to_string(got.EXIT) + ", model " + std::to_string(want.EXIT);
    }
    if (got.TAKEN != want.TAKEN) {
        return where + std::to_string(got.TAKEN) + " key codes read, model " +
               std::to_string(want.TAKEN);
    }
    if (got.BELLS != want.BELLS) {
        return where + "bells at " + TIMES(got.BELLS) + ", model " + TIMES(want.BELLS);
    }
    if (got.PICTURES != want.PICTURES) {
        return where + std::to_string(got.PICTURES) + " pictures, model " +
               std::to_string(want.PICTURES);
    }
    if (got.DEMOON != want.DEMOON) {
        return where + "demo mode " + (got.DEMOON ? "on" : "off") + ", model differs";
    }
    return {};
}

}  // namespace KEYSTREAM
