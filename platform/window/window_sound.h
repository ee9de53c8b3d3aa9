// The PC speaker heard through the sound card: a square wave at the speaker's
// frequency, faded in and out over a few milliseconds so that it never clicks.
#pragma once

#include <SDL_audio.h>

#include <chrono>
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
//
// A silent stream still wakes SDL's audio thread for every buffer, about 94 times
// a second. So a while after the speaker goes silent the device is held at SDL's
// audio lock, where that thread waits without waking, and let go as the speaker
// starts. Not with ALSA's own driver, which would report each restart as an
// underrun on stderr.
class SpeakerSound {
public:
    static std::unique_ptr<SpeakerSound> open(int volume_percent);
    ~SpeakerSound();
    SpeakerSound(const SpeakerSound&) = delete;
    SpeakerSound& operator=(const SpeakerSound&) = delete;

    // The speaker changed: a tone lets the device go at once.
    void speaker_changed(double hz);
    // At each of the host's time points: holds the device after a quiet while.
    void rest_if_quiet();

private:
    using Clock = std::chrono::steady_clock;
    // Long enough for a tone's fade-out and the buffers after it to play.
    static constexpr auto QUIET_BEFORE_REST = std::chrono::milliseconds(200);

    SpeakerSound() = default;
    static void callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    float amplitude_ = 0.0f;
    SquareVoice voice_;
    bool may_rest_ = false;
    bool resting_ = false;  // held at SDL's audio lock
    Clock::time_point silent_since_;
};
