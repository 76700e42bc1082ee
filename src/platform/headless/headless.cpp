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
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/state.h"
#include "platform/console.h"
#include "platform/core.h"
#include "platform/graph.h"
#include "platform/i_backend.h"
#include "platform/png/png.h"
#include "platform/runtime.h"

namespace {

constexpr std::int32_t HUNDREDTHSPERDAY = 24 * 60 * 60 * 100;
constexpr std::int32_t NOON = 12 * 60 * 60 * 100;
constexpr std::uint64_t STALLSLACK = 60 * 60 * 1000;  // default limit: 1 hour after the last key

struct SCRIPTKEYTYP {
    std::uint64_t AT;
    std::uint8_t CODE;
};

struct HLTYP {
    std::uint64_t NOW = 0;
    std::int32_t TOD0 = NOON;
    std::vector<SCRIPTKEYTYP> SCRIPT;  // sorted by AT; SCRIPT[NEXT ...] are still to come
    std::size_t NEXT = 0;
    std::uint64_t LASTAT = 0;
    bool LIMITSET = false;
    std::uint64_t LIMIT = 0;
    bool DISPLAY = true;
    bool OPEN = false;
    int CLOSES = 0;
    std::vector<HLTONE> TONES;
    std::vector<std::uint64_t> BELLS;
    std::vector<std::string> CONSOLE;
    std::function<void(std::uint64_t)> ONPOLL;
    bool REALCLOCK = false;
};

HLTYP HL;
int RUNDEPTH = 0;  // HLRUN calls in progress

// Thrown by HALT and by a stalled wait inside HLRUN, caught there. They are
// not std::exception, so that nothing on the way can mistake them for an
// error of its own.
struct HALTUNWINDTYP {
    int CODE;
};
struct STALLUNWINDTYP {};

void RECORDLINE(std::string_view line) {
    HL.CONSOLE.emplace_back(line);
}

// Console lines are recorded from the start, not only after HLRESET.
[[maybe_unused]] const bool TAPPED = (CONSOLETAP(&RECORDLINE), true);

std::uint64_t LIMITNOW() {
    return HL.LIMITSET ? HL.LIMIT : HL.LASTAT + STALLSLACK;
}

[[noreturn]] void STALL() {
    if (RUNDEPTH > 0) {
        throw STALLUNWINDTYP{};
    }
    throw std::runtime_error("headless: the program waits for a key that never comes (" +
                             std::to_string(HL.NOW) + " ms of virtual time)");
}

// Scripted keys that are due go into the key queue; true when there were any.
bool DELIVER() {
    bool any = false;
    while (HL.NEXT < HL.SCRIPT.size() && HL.SCRIPT[HL.NEXT].AT <= HL.NOW) {
        KEYPUSH(HL.SCRIPT[HL.NEXT].CODE);
        ++HL.NEXT;
        any = true;
    }
    return any;
}

void ONPOLL() {
    if (HL.ONPOLL) {
        HL.ONPOLL(HL.NOW);
    }
}

}  // namespace

std::int16_t I_OPEN(int, int, bool) {
    if (!HL.DISPLAY) {
        return GRNOTDETECTED;
    }
    HL.OPEN = true;
    return GROK;
}

void I_CLOSE() {
    ++HL.CLOSES;
    HL.OPEN = false;
}

void I_POLL() {
    ONPOLL();
    DELIVER();
}

void I_WAIT() {
    if (!DELIVER()) {
        if (HL.NEXT >= HL.SCRIPT.size() || HL.SCRIPT[HL.NEXT].AT > LIMITNOW()) {
            STALL();
        }
        HL.NOW = std::max(HL.NOW, HL.SCRIPT[HL.NEXT].AT);
    }
    ONPOLL();
    DELIVER();
}

void I_DELAY(std::uint16_t ms) {
    const std::uint64_t until = HL.NOW + ms;
    if (until > LIMITNOW()) {
        HL.NOW = std::max(HL.NOW, LIMITNOW());
        STALL();
    }
    HL.NOW = until;
    ONPOLL();
    DELIVER();
}

void I_TONE(std::uint16_t hz) {
    HL.TONES.push_back({HL.NOW, hz});
}
void I_BELL() {
    HL.BELLS.push_back(HL.NOW);
}

std::int32_t I_TIMEOFDAY() {
    if (HL.REALCLOCK) {
        timespec now{};
        std::tm local{};
        clock_gettime(CLOCK_REALTIME, &now);
        localtime_r(&now.tv_sec, &local);
        return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
               static_cast<std::int32_t>(now.tv_nsec / 10000000);
    }
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(HL.TOD0) + HL.NOW / 10) %
                                     HUNDREDTHSPERDAY);
}

void I_HALT(int code) {
    if (RUNDEPTH > 0) {
        throw HALTUNWINDTYP{code};
    }
    std::fflush(nullptr);
    std::exit(code);
}

void HLRESET() {
    HL = HLTYP{};
    // A run that stalled or halted inside HLRUN never reached PROGEXIT:
    // return its snapshot block before the state is forgotten.
    if (ONCE.AHIDOLDPTR != nullptr) {
        FREEMEM(ONCE.AHIDOLDPTR);
    }
    STATERESET();
    CORERESET();
    CONSOLETAP(&RECORDLINE);
}

void HLSETTIMEOFDAY(std::int32_t hundredths) {
    HL.TOD0 = (hundredths % HUNDREDTHSPERDAY + HUNDREDTHSPERDAY) % HUNDREDTHSPERDAY;
}

std::uint64_t HLNOW() {
    return HL.NOW;
}

void HLREALCLOCK(bool on) {
    HL.REALCLOCK = on;
}

void HLKEY(std::uint64_t at_ms, std::uint8_t code) {
    std::vector<SCRIPTKEYTYP>& s = HL.SCRIPT;
    if (HL.NEXT == s.size() || s.back().AT <= at_ms) {
        s.push_back({at_ms, code});
    } else {
        // Among keys of the same time the one scripted first comes first.
        const auto pos =
            std::upper_bound(s.begin() + static_cast<std::ptrdiff_t>(HL.NEXT), s.end(), at_ms,
                             [](std::uint64_t t, const SCRIPTKEYTYP& k) { return t < k.AT; });
        s.insert(pos, {at_ms, code});
    }
    HL.LASTAT = std::max(HL.LASTAT, at_ms);
}

void HLKEYS(std::uint64_t at_ms, const std::vector<std::uint8_t>& codes) {
    for (const std::uint8_t code : codes) {
        HLKEY(at_ms, code);
    }
}

std::size_t HLPENDINGKEYS() {
    return HL.SCRIPT.size() - HL.NEXT;
}

void HLSETLIMIT(std::uint64_t at_ms) {
    HL.LIMITSET = true;
    HL.LIMIT = at_ms;
}

void HLSETDISPLAY(bool available) {
    HL.DISPLAY = available;
}

const std::vector<HLTONE>& HLTONES() {
    return HL.TONES;
}
const std::vector<std::uint64_t>& HLBELLS() {
    return HL.BELLS;
}
const std::vector<std::string>& HLCONSOLE() {
    return HL.CONSOLE;
}

int HLRUN(const std::function<int()>& fn) {
    struct DEPTHGUARDTYP {
        DEPTHGUARDTYP() { ++RUNDEPTH; }
        ~DEPTHGUARDTYP() { --RUNDEPTH; }
        DEPTHGUARDTYP(const DEPTHGUARDTYP&) = delete;
        DEPTHGUARDTYP& operator=(const DEPTHGUARDTYP&) = delete;
    } guard;
    try {
        return fn();
    } catch (const HALTUNWINDTYP& h) {
        return h.CODE;
    } catch (const STALLUNWINDTYP&) {
        return HLSTALLED;
    }
}

void HLONPOLL(std::function<void(std::uint64_t now_ms)> fn) {
    HL.ONPOLL = std::move(fn);
}

bool HLGRAPHOPEN() {
    return HL.OPEN;
}
int HLCLOSECOUNT() {
    return HL.CLOSES;
}

bool HLSAVEPNG(const std::string& path, std::string& error) {
    return PNGSAVE(path, error);
}
