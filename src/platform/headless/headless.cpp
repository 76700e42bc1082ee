// Placeholder: the headless back end is being written.
#include "platform/headless/headless.h"

#include "platform/i_backend.h"

#include <cstdlib>

std::int16_t I_OPEN(int, int) { return 0; }
void I_CLOSE() {}
void I_POLL() {}
void I_WAIT() {}
void I_DELAY(std::uint16_t) {}
void I_TONE(std::uint16_t) {}
void I_BELL() {}
std::int32_t I_TIMEOFDAY() { return 0; }
void I_HALT(int code) { std::exit(code); }

void HLRESET() {}
void HLSETTIMEOFDAY(std::int32_t) {}
std::uint64_t HLNOW() { return 0; }
void HLKEY(std::uint64_t, std::uint8_t) {}
void HLKEYS(std::uint64_t, const std::vector<std::uint8_t>&) {}
std::size_t HLPENDINGKEYS() { return 0; }
void HLSETLIMIT(std::uint64_t) {}
void HLSETDISPLAY(bool) {}
static std::vector<HLTONE> tones;
static std::vector<std::uint64_t> bells;
static std::vector<std::string> lines;
const std::vector<HLTONE>& HLTONES() { return tones; }
const std::vector<std::uint64_t>& HLBELLS() { return bells; }
const std::vector<std::string>& HLCONSOLE() { return lines; }
int HLRUN(const std::function<int()>& fn) { return fn(); }
void HLONPOLL(std::function<void(std::uint64_t)>) {}
bool HLGRAPHOPEN() { return false; }
int HLCLOSECOUNT() { return 0; }
bool HLSAVEPNG(const std::string&, std::string& error) { error = "not yet"; return false; }
