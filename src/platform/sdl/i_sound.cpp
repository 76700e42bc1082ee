// Sound: the speaker's square-wave tone and the bell, mixed in the audio
// callback. The program only posts requests (two atomics), so it never waits
// for the sound device; without a device everything is silent.
#include <algorithm>
#include <atomic>

#include "platform/sdl/i_sdl.h"

namespace {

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
    const float ramp = 1.0f / std::max(1, s.kRate * kRampMs / 1000);
    // A tone at or above half the sample rate cannot be played; like a
    // speaker at that pitch it is not heard.
    const bool audible = hz > 0 && 2 * static_cast<int>(hz) < s.kRate;
    if (audible) {
        // The phase runs on, so a change of pitch makes no click.
        s.tone.inc = static_cast<double>(hz) / s.kRate;
    }
    if (bells != s.bell_seen) {
        s.bell_seen = bells;
        s.bell_left = static_cast<std::uint32_t>(s.kRate * kBellMs / 1000);
        s.bell.inc = static_cast<double>(kBellHz) / s.kRate;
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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;  // no audio driver: silence
    }
    audio.hz.store(0);
    audio.bells.store(0);
    audio.synth = Synth{};
    audio.synth.kRate = kRate;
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
        return;
    }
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
