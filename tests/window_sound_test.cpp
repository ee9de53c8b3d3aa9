// The speaker through SDL's audio: silence, the square wave's frequency and its soft edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/window/window_sound.h"

namespace {
constexpr int RATE = 48000;
constexpr float AMPLITUDE = 0.15f;

std::vector<float> play(SquareVoice& voice, int samples, double hz) {
    std::vector<float> out(samples);
    voice.render(out.data(), samples, hz, AMPLITUDE, RATE);
    return out;
}

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

const int FADE_SAMPLES = static_cast<int>(SPEAKER_FADE_SECONDS * RATE);
}  // namespace

TEST(WindowSound, SilentSpeakerIsSilence) {
    SquareVoice voice;
    const std::vector<float> out = play(voice, 4800, 0.0);
    EXPECT_EQ(peak(out, 0, out.size()), 0.0f);
}

// The tone fades in and out over a few milliseconds instead of jumping, and plays
// at full amplitude between.
TEST(WindowSound, ToneFadesInAndOutWithoutAJump) {
    SquareVoice voice;
    const std::vector<float> on = play(voice, RATE / 10, 440.0);
    EXPECT_LT(std::fabs(on[0]), AMPLITUDE * 0.01f);
    EXPECT_LT(peak(on, 0, FADE_SAMPLES / 4), AMPLITUDE * 0.3f);
    EXPECT_NEAR(peak(on, FADE_SAMPLES, on.size()), AMPLITUDE, AMPLITUDE * 0.01f);
    // Sample to sample, the output never moves by more than the square's own edge.
    for (std::size_t i = 1; i < on.size(); ++i) {
        ASSERT_LE(std::fabs(on[i] - on[i - 1]), 2.01f * AMPLITUDE) << i;
    }

    const std::vector<float> off = play(voice, RATE / 10, 0.0);
    EXPECT_LE(std::fabs(off[0]), AMPLITUDE);
    EXPECT_GT(peak(off, 0, FADE_SAMPLES / 4), AMPLITUDE * 0.5f);  // still fading, not cut
    EXPECT_EQ(peak(off, FADE_SAMPLES + 1, off.size()), 0.0f);
}

TEST(WindowSound, PlaysAtTheSpeakersFrequency) {
    for (const double hz : {110.0, 440.0, 1000.0, 3520.0}) {
        SquareVoice voice;
        const std::vector<float> out = play(voice, RATE, hz);
        int rises = 0;
        for (std::size_t i = 1; i < out.size(); ++i) rises += out[i - 1] <= 0.0f && out[i] > 0.0f;
        EXPECT_NEAR(rises, hz, 2.0) << hz;
    }
}

TEST(WindowSound, ToneBeyondHearingAtThisRateIsSilent) {
    SquareVoice voice;
    const std::vector<float> out = play(voice, 4800, 1193182.0);
    EXPECT_EQ(peak(out, 0, out.size()), 0.0f);
}
