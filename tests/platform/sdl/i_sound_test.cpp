// The tone generator of the SDL back end: square waves of the asked pitch
// that start and stop on a short ramp, and the bell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/i_sdl.h"

namespace {

constexpr int RATE = 48000;
constexpr int RAMP = RATE * I_RAMPMS / 1000;

class SYNTH : public ::testing::Test {
  protected:
    SYNTH() { s.RATE = RATE; }

    // ms milliseconds of output for the requests.
    std::vector<float> RUN(std::uint16_t hz, std::uint32_t bells, int ms) {
        std::vector<float> out(static_cast<std::size_t>(RATE) * ms / 1000);
        // In callback-sized pieces, as the device asks for them.
        for (std::size_t i = 0; i < out.size(); i += 512) {
            const int n = static_cast<int>(std::min<std::size_t>(512, out.size() - i));
            I_SYNTH(s, hz, bells, out.data() + i, n);
        }
        return out;
    }

    I_SYNTHTYP s;
};

int SIGNCHANGES(const std::vector<float>& v) {
    int n = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if ((v[i - 1] > 0) != (v[i] > 0) && v[i - 1] != 0 && v[i] != 0) {
            ++n;
        }
    }
    return n;
}

float PEAK(const std::vector<float>& v, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from; i < v.size(); ++i) {
        p = std::max(p, std::fabs(v[i]));
    }
    return p;
}

TEST_F(SYNTH, SilentWithoutRequests) {
    EXPECT_EQ(PEAK(RUN(0, 0, 100)), 0.0f);
}

TEST_F(SYNTH, ToneHasItsPitchAndLevel) {
    const std::vector<float> v = RUN(440, 0, 1000);
    // Two sign changes per period.
    EXPECT_NEAR(SIGNCHANGES(v), 880, 2);
    EXPECT_FLOAT_EQ(PEAK(v, RAMP), I_LEVEL);
}

TEST_F(SYNTH, ToneStartsOnARamp) {
    const std::vector<float> v = RUN(440, 0, 20);
    for (int i = 0; i < RAMP; ++i) {
        ASSERT_LE(std::fabs(v[i]), I_LEVEL * (i + 1) / RAMP + 1e-6f) << "sample " << i;
    }
    EXPECT_FLOAT_EQ(std::fabs(v[RAMP]), I_LEVEL);
}

TEST_F(SYNTH, StopRampsDownThenSilence) {
    RUN(440, 0, 50);
    const std::vector<float> v = RUN(0, 0, 50);
    float last = I_LEVEL;
    for (int i = 0; i < RAMP; ++i) {
        ASSERT_LE(std::fabs(v[i]), last + 1e-6f) << "sample " << i;
        last = std::fabs(v[i]);
    }
    EXPECT_GT(std::fabs(v[0]), 0.9f * I_LEVEL);  // no jump to silence
    EXPECT_EQ(PEAK(v, RAMP), 0.0f);
}

TEST_F(SYNTH, PitchChangeKeepsTheLevel) {
    RUN(440, 0, 50);
    const std::vector<float> v = RUN(880, 0, 1000);
    EXPECT_NEAR(SIGNCHANGES(v), 1760, 3);
    for (float x : v) {
        ASSERT_FLOAT_EQ(std::fabs(x), I_LEVEL);
    }
}

TEST_F(SYNTH, ToneAboveHalfTheSampleRateIsNotPlayed) {
    EXPECT_EQ(PEAK(RUN(RATE / 2, 0, 50)), 0.0f);
    EXPECT_EQ(PEAK(RUN(65535, 0, 50)), 0.0f);
}

TEST_F(SYNTH, BellIsAShortToneOnItsOwn) {
    const std::vector<float> v = RUN(0, 1, 300);
    // Last sound sample: the bell's length and its closing ramp.
    std::size_t end = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != 0) {
            end = i;
        }
    }
    const double ms = 1000.0 * static_cast<double>(end + 1) / RATE;
    EXPECT_NEAR(ms, I_BELLMS + I_RAMPMS, 1.0);
    const std::vector<float> sounding(v.begin(), v.begin() + static_cast<long>(end));
    EXPECT_NEAR(SIGNCHANGES(sounding), 2.0 * I_BELLHZ * (I_BELLMS + I_RAMPMS) / 1000, 3);
    EXPECT_LE(std::fabs(v[0]), I_LEVEL / RAMP + 1e-6f);  // starts on a ramp too
}

TEST_F(SYNTH, BellRungAgainStartsAgain) {
    RUN(0, 1, 300);
    EXPECT_EQ(PEAK(RUN(0, 1, 50)), 0.0f);  // the same request is not replayed
    EXPECT_FLOAT_EQ(PEAK(RUN(0, 2, 50)), I_LEVEL);
}

TEST_F(SYNTH, BellOverAToneMixesWithoutClipping) {
    RUN(440, 0, 50);
    const std::vector<float> v = RUN(440, 1, 100);
    EXPECT_GT(PEAK(v), I_LEVEL);
    EXPECT_LE(PEAK(v), 2 * I_LEVEL + 1e-6f);
    EXPECT_LE(2 * I_LEVEL, 1.0f);
    // The tone goes on after the bell.
    EXPECT_FLOAT_EQ(PEAK(RUN(440, 1, 200), RATE * 50 / 1000), I_LEVEL);
}

}  // namespace
