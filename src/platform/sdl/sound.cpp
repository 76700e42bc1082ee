// Sound: the speaker's square-wave tone and the bell, mixed in the audio
// callback. The program only posts requests (two atomics), so it never waits
// for the sound device; without a device everything is silent.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_parts.h"

namespace {

// What the ALSA library says while SDL looks for a device. Without a sound
// card it writes eight lines about the missing card on every start, where
// the program is to run silently; so its lines are kept back, and written
// only when a device opens after all. Once the device is open (or none is)
// ALSA speaks for itself again.
std::vector<std::string> alsa_lines;

extern "C" void keep_alsa_line(const char* file, int line, const char* function, int err,
                               const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string kept = std::string("ALSA lib ") + file + ":" + std::to_string(line) + ":(" +
                       function + ") " + text;
    if (err != 0) {
        kept += std::string(": ") + snd_strerror(err);
    }
    alsa_lines.push_back(kept);
}

// ALSA's own lines kept back for the life of the object.
class AlsaQuiet {
  public:
    AlsaQuiet() {
        alsa_lines.clear();
        snd_lib_error_set_handler(keep_alsa_line);
    }
    ~AlsaQuiet() { snd_lib_error_set_handler(nullptr); }
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;
    // A device opened: what ALSA said on the way may matter.
    static void tell() {
        for (const std::string& l : alsa_lines) {
            std::fprintf(stderr, "%s\n", l.c_str());
        }
        alsa_lines.clear();
    }
};

constexpr int kRate = 48000;

struct Audio {
    SDL_AudioDeviceID dev = 0;
    std::atomic<std::uint16_t> hz{0};     // tone requested, 0 = off
    std::atomic<std::uint32_t> bells{0};  // bells requested so far
    Synth synth;                          // the callback's own
};

Audio audio;

// One sample of a voice, its gain moved one ramp step towards target.
float voice(Voice& v, float target, float ramp) {
    if (v.gain < target) {
        v.gain = std::min(target, v.gain + ramp);
    } else {
        v.gain = std::max(target, v.gain - ramp);
    }
    const float s = v.phase < 0.5 ? v.gain : -v.gain;
    v.phase += v.inc;
    if (v.phase >= 1.0) {
        v.phase -= 1.0;
    }
    return s;
}

void call_back(void* user, Uint8* stream, int len) {
    auto* a = static_cast<Audio*>(user);
    synthesize(a->synth, a->hz.load(std::memory_order_relaxed),
               a->bells.load(std::memory_order_relaxed), reinterpret_cast<float*>(stream),
               len / static_cast<int>(sizeof(float)));
}

}  // namespace

void synthesize(Synth& s, std::uint16_t hz, std::uint32_t bells, float* out, int n) {
    const float ramp = 1.0f / std::max(1, s.rate * kRampMs / 1000);
    // A tone at or above half the sample rate cannot be played; like a
    // speaker at that pitch it is not heard.
    const bool audible = hz > 0 && 2 * static_cast<int>(hz) < s.rate;
    if (audible) {
        // The phase runs on, so a change of pitch makes no click.
        s.tone.inc = static_cast<double>(hz) / s.rate;
    }
    if (bells != s.bell_seen) {
        s.bell_seen = bells;
        s.bell_left = static_cast<std::uint32_t>(s.rate * kBellMs / 1000);
        s.bell.inc = static_cast<double>(kBellHz) / s.rate;
    }
    for (int i = 0; i < n; ++i) {
        const float tone = voice(s.tone, audible ? 1.0f : 0.0f, ramp);
        const float bell = voice(s.bell, s.bell_left > 0 ? 1.0f : 0.0f, ramp);
        if (s.bell_left > 0) {
            --s.bell_left;
        }
        out[i] = kLevel * (tone + bell);
    }
}

void sound_open() {
    if (audio.dev != 0) {
        return;
    }
    const AlsaQuiet quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;  // no audio driver: silence
    }
    audio.hz.store(0);
    audio.bells.store(0);
    audio.synth = Synth{};
    audio.synth.rate = kRate;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 11 ms: the 50 ms beep keeps its length
    want.callback = call_back;
    want.userdata = &audio;
    SDL_AudioSpec have{};
    audio.dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio.dev == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;  // no device: silence, and nothing said about it
    }
    AlsaQuiet::tell();
    SDL_PauseAudioDevice(audio.dev, 0);
}

void sound_close() {
    if (audio.dev == 0) {
        return;
    }
    SDL_CloseAudioDevice(audio.dev);
    audio.dev = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void sound_tone(std::uint16_t hz) {
    audio.hz.store(hz, std::memory_order_relaxed);
}

void sound_bell() {
    audio.bells.fetch_add(1, std::memory_order_relaxed);
}
