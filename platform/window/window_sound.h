// The PC speaker heard through the sound card: a square wave at the speaker's
// frequency, faded in and out over a few milliseconds so that it never clicks.
#pragma once

#include <SDL_audio.h>

#include <memory>

// One square-wave voice. It follows the frequency it is given block by block.
struct SquareVoice {
    double phase = 0.0;   // 0 to 1 through one period
    double hz = 0.0;      // what it sounds at, kept through the fade-out
    float level = 0.0f;   // the fade, 0 to 1

    // `count` samples at `rate`; a `wanted_hz` of 0 (or one beyond hearing at this
    // rate) fades the voice out.
    void render(float* out, int count, double wanted_hz, float amplitude, int rate);
};

constexpr double SPEAKER_FADE_SECONDS = 0.004;
// The amplitude at --volume 100: loud enough to hear, well clear of full scale.
constexpr float SPEAKER_FULL_AMPLITUDE = 0.3f;

// The audio device playing machine_speaker_hz() from SDL's audio thread. Null from
// open when there is no device: the machine then runs silently.
class SpeakerSound {
public:
    static std::unique_ptr<SpeakerSound> open(int volume_percent);
    ~SpeakerSound();
    SpeakerSound(const SpeakerSound&) = delete;
    SpeakerSound& operator=(const SpeakerSound&) = delete;

private:
    SpeakerSound() = default;
    static void callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    float amplitude_ = 0.0f;
    SquareVoice voice_;
};
