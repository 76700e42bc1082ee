// The tone generator of the SDL back end: square waves of the asked pitch
// that start and stop on a short ramp, and the bell.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_parts.h"
#include "support/skip.h"

namespace {

constexpr int kRate = 48000;
constexpr int kRamp = kRate * kRampMs / 1000;

class SynthTest : public ::testing::Test {
  protected:
    SynthTest() { s.rate = kRate; }

    // ms milliseconds of output for the requests.
    std::vector<float> play(std::uint16_t hz, std::uint32_t bells, int ms) {
        std::vector<float> out(static_cast<std::size_t>(kRate) * ms / 1000);
        // In callback-sized pieces, as the device asks for them.
        for (std::size_t i = 0; i < out.size(); i += 512) {
            const int n = static_cast<int>(std::min<std::size_t>(512, out.size() - i));
            synthesize(s, hz, bells, out.data() + i, n);
        }
        return out;
    }

    Synth s;
};

int sign_changes(const std::vector<float>& v) {
    int n = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if ((v[i - 1] > 0) != (v[i] > 0) && v[i - 1] != 0 && v[i] != 0) {
            ++n;
        }
    }
    return n;
}

float peak(const std::vector<float>& v, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from; i < v.size(); ++i) {
        p = std::max(p, std::fabs(v[i]));
    }
    return p;
}

TEST_F(SynthTest, SilentWithoutRequests) {
    EXPECT_EQ(peak(play(0, 0, 100)), 0.0f);
}

TEST_F(SynthTest, ToneHasItsPitchAndLevel) {
    const std::vector<float> v = play(440, 0, 1000);
    // Two sign changes per period.
    EXPECT_NEAR(sign_changes(v), 880, 2);
    EXPECT_FLOAT_EQ(peak(v, kRamp), kLevel);
}

TEST_F(SynthTest, ToneStartsOnARamp) {
    const std::vector<float> v = play(440, 0, 20);
    for (int i = 0; i < kRamp; ++i) {
        ASSERT_LE(std::fabs(v[i]), kLevel * (i + 1) / kRamp + 1e-6f) << "sample " << i;
    }
    EXPECT_FLOAT_EQ(std::fabs(v[kRamp]), kLevel);
}

TEST_F(SynthTest, StopRampsDownThenSilence) {
    play(440, 0, 50);
    const std::vector<float> v = play(0, 0, 50);
    float last = kLevel;
    for (int i = 0; i < kRamp; ++i) {
        ASSERT_LE(std::fabs(v[i]), last + 1e-6f) << "sample " << i;
        last = std::fabs(v[i]);
    }
    EXPECT_GT(std::fabs(v[0]), 0.9f * kLevel);  // no jump to silence
    EXPECT_EQ(peak(v, kRamp), 0.0f);
}

TEST_F(SynthTest, PitchChangeKeepsTheLevel) {
    play(440, 0, 50);
    const std::vector<float> v = play(880, 0, 1000);
    EXPECT_NEAR(sign_changes(v), 1760, 3);
    for (float x : v) {
        ASSERT_FLOAT_EQ(std::fabs(x), kLevel);
    }
}

TEST_F(SynthTest, ToneAboveHalfTheSampleRateIsNotPlayed) {
    EXPECT_EQ(peak(play(kRate / 2, 0, 50)), 0.0f);
    EXPECT_EQ(peak(play(65535, 0, 50)), 0.0f);
}

TEST_F(SynthTest, BellIsAShortToneOnItsOwn) {
    const std::vector<float> v = play(0, 1, 300);
    // Last sound sample: the bell's length and its closing ramp.
    std::size_t end = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != 0) {
            end = i;
        }
    }
    const double ms = 1000.0 * static_cast<double>(end + 1) / kRate;
    EXPECT_NEAR(ms, kBellMs + kRampMs, 1.0);
    const std::vector<float> sounding(v.begin(), v.begin() + static_cast<long>(end));
    EXPECT_NEAR(sign_changes(sounding), 2.0 * kBellHz * (kBellMs + kRampMs) / 1000, 3);
    EXPECT_LE(std::fabs(v[0]), kLevel / kRamp + 1e-6f);  // starts on a ramp too
}

TEST_F(SynthTest, BellRungAgainStartsAgain) {
    play(0, 1, 300);
    EXPECT_EQ(peak(play(0, 1, 50)), 0.0f);  // the same request is not replayed
    EXPECT_FLOAT_EQ(peak(play(0, 2, 50)), kLevel);
}

TEST_F(SynthTest, BellOverAToneMixesWithoutClipping) {
    play(440, 0, 50);
    const std::vector<float> v = play(440, 1, 100);
    EXPECT_GT(peak(v), kLevel);
    EXPECT_LE(peak(v), 2 * kLevel + 1e-6f);
    EXPECT_LE(2 * kLevel, 1.0f);
    // The tone goes on after the bell.
    EXPECT_FLOAT_EQ(peak(play(440, 1, 200), kRate * 50 / 1000), kLevel);
}

// A device that plays only silence rests (closed, so that its thread does
// not wake the waiting program) and opens again with the next bell or tone,
// which plays whole before the device rests again. On SDL's dummy sound
// driver, which runs its thread as a real device does.
TEST(SoundRest, SilenceClosesTheDeviceAndASoundOpensItAgain) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound_open();
    sound_rest();
    if (!sound_resting()) {
        sound_close();
        C3_SKIP("no sound device");
    }
    // Asks until the sound is done; how long that took.
    const auto rests_after = [] {
        const auto start = std::chrono::steady_clock::now();
        while (sound_rest() >= 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::chrono::steady_clock::now() - start;
    };
    sound_bell();
    EXPECT_FALSE(sound_resting()) << "a bell opens the device";
    EXPECT_GE(sound_rest(), 0) << "the bell plays";
    const auto bell = rests_after();
    EXPECT_TRUE(sound_resting());
    EXPECT_GE(bell, std::chrono::milliseconds(kBellMs)) << "the bell was cut";
    EXPECT_LT(bell, std::chrono::seconds(5));

    sound_tone(440);
    EXPECT_FALSE(sound_resting()) << "a tone opens the device";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(sound_rest(), 0) << "the tone plays until it is stopped";
    sound_tone(0);
    rests_after();
    EXPECT_TRUE(sound_resting());
    sound_close();
    EXPECT_FALSE(sound_resting());
}

}  // namespace
