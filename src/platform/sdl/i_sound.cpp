// Sound: the speaker's square-wave tone and the bell, mixed in the audio
// callback. The program only posts requests (two atomics), so it never waits
// for the sound device; without a device everything is silent.
#include <algorithm>
#include <atomic>

#include "platform/sdl/i_sdl.h"

namespace {

constexpr int RATE = 48000;

struct AUDIOTYP {
    SDL_AudioDeviceID DEV = 0;
    std::atomic<std::uint16_t> HZ{0};     // tone requested, 0 = off
    std::atomic<std::uint32_t> BELLS{0};  // bells requested so far
    I_SYNTHTYP SYNTH;                     // the callback's own
};

AUDIOTYP AUDIO;

// One sample of a voice, its gain moved one ramp step towards target.
float VOICE(I_VOICETYP& v, float target, float ramp) {
    if (v.GAIN < target) {
        v.GAIN = std::min(target, v.GAIN + ramp);
    } else {
        v.GAIN = std::max(target, v.GAIN - ramp);
    }
    const float s = v.PHASE < 0.5 ? v.GAIN : -v.GAIN;
    v.PHASE += v.INC;
    if (v.PHASE >= 1.0) {
        v.PHASE -= 1.0;
    }
    return s;
}

void CALLBACK(void* user, Uint8* stream, int len) {
    auto* a = static_cast<AUDIOTYP*>(user);
    I_SYNTH(a->SYNTH, a->HZ.load(std::memory_order_relaxed),
            a->BELLS.load(std::memory_order_relaxed), reinterpret_cast<float*>(stream),
            len / static_cast<int>(sizeof(float)));
}

}  // namespace

void I_SYNTH(I_SYNTHTYP& s, std::uint16_t hz, std::uint32_t bells, float* out, int n) {
    const float ramp = 1.0f / std::max(1, s.RATE * I_RAMPMS / 1000);
    // A tone at or above half the sample rate cannot be played; like a
    // speaker at that pitch it is not heard.
    const bool audible = hz > 0 && 2 * static_cast<int>(hz) < s.RATE;
    if (audible) {
        // The phase runs on, so a change of pitch makes no click.
        s.TONE.INC = static_cast<double>(hz) / s.RATE;
    }
    if (bells != s.BELLSEEN) {
        s.BELLSEEN = bells;
        s.BELLLEFT = static_cast<std::uint32_t>(s.RATE * I_BELLMS / 1000);
        s.BELL.INC = static_cast<double>(I_BELLHZ) / s.RATE;
    }
    for (int i = 0; i < n; ++i) {
        const float tone = VOICE(s.TONE, audible ? 1.0f : 0.0f, ramp);
        const float bell = VOICE(s.BELL, s.BELLLEFT > 0 ? 1.0f : 0.0f, ramp);
        if (s.BELLLEFT > 0) {
            --s.BELLLEFT;
        }
        out[i] = I_LEVEL * (tone + bell);
    }
}

void I_SOUNDOPEN() {
    if (AUDIO.DEV != 0) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;  // no audio driver: silence
    }
    AUDIO.HZ.store(0);
    AUDIO.BELLS.store(0);
    AUDIO.SYNTH = I_SYNTHTYP{};
    AUDIO.SYNTH.RATE = RATE;
    SDL_AudioSpec want{};
    want.freq = RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 11 ms: the 50 ms beep keeps its length
    want.callback = CALLBACK;
    want.userdata = &AUDIO;
    SDL_AudioSpec have{};
    AUDIO.DEV = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (AUDIO.DEV == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(AUDIO.DEV, 0);
}

void I_SOUNDCLOSE() {
    if (AUDIO.DEV == 0) {
        return;
    }
    SDL_CloseAudioDevice(AUDIO.DEV);
    AUDIO.DEV = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void I_SOUNDTONE(std::uint16_t hz) {
    AUDIO.HZ.store(hz, std::memory_order_relaxed);
}

void I_SOUNDBELL() {
    AUDIO.BELLS.fetch_add(1, std::memory_order_relaxed);
}
