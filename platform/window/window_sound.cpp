/*
 * Renders the tone on SDL's audio thread, a buffer at a time, while the host's side opens, holds
 * and closes the device. callback takes the frequency once a buffer and gives it to voice_, whose
 * phase and level carry over so that buffers join without a jump. speaker_changed, rest_if_quiet
 * and the destructor share resting_ with no lock of its own, and SDL's audio lock must be given
 * back by the thread that took it, so they belong on one thread.
 */
#include "platform/window/window_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/machine.h"
#include "platform/window/window_system.h"

namespace {
// The band-limited step (PolyBLEP) that rounds off each edge of the square wave,
// so that high tones do not fold back into the audible range as noise.
double edge_correction(double t, double dt) {
    // Just past an edge: at t = 0 this gives -1, which brings a sample of 1 down to 0, and it
    // shrinks to nothing by t = dt, one sample later. The branch below mirrors it before the edge.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

void SquareVoice::render(float* out, int count, double wanted_hz, float amplitude, int rate) {
    const bool audible = wanted_hz > 0.0 && wanted_hz < rate / 2.0;
    if (audible) hz = wanted_hz;
    const float target = audible ? 1.0f : 0.0f;
    // At 48000 samples a second the fade lasts 192 samples, so each moves level by 1/192.
    const float step = static_cast<float>(1.0 / (SPEAKER_FADE_SECONDS * rate));
    const double dt = hz / rate;
    for (int i = 0; i < count; ++i) {
        if (level < target) {
            level = std::min(target, level + step);
        } else if (level > target) {
            level = std::max(target, level - step);
        }
        // The clamps above land on 0 exactly, so this holds once the fade is over. The next tone
        // then starts at the rising edge.
        if (level == 0.0f) {
            out[i] = 0.0f;
            phase = 0.0;
            continue;
        }
        double value = phase < 0.5 ? 1.0 : -1.0;
        value += edge_correction(phase, dt);
        value -= edge_correction(std::fmod(phase + 0.5, 1.0), dt);
        out[i] = static_cast<float>(value) * amplitude * level;
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
    }
}

std::unique_ptr<SpeakerSound> SpeakerSound::open(int volume_percent) {
    if (volume_percent <= 0) return nullptr;
    choose_audio_driver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<SpeakerSound> sound(new SpeakerSound());
    sound->amplitude_ = SPEAKER_FULL_AMPLITUDE * static_cast<float>(std::min(volume_percent, 100)) / 100.0f;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 10 ms: a tone starts and stops on time
    want.callback = &SpeakerSound::callback;
    want.userdata = sound.get();
    SDL_AudioSpec have{};
    // Only the rate may differ from the one asked for; SDL converts the rest, so callback can
    // count on mono floats.
    sound->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (sound->device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    sound->rate_ = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    sound->may_rest_ = driver != nullptr && std::strcmp(driver, "alsa") != 0;
    sound->silent_since_ = Clock::now();
    // The device opens paused, so callback first runs with rate_ and amplitude_ already set.
    SDL_PauseAudioDevice(sound->device_, 0);
    return sound;
}

void SpeakerSound::speaker_changed(double hz) {
    if (hz == 0.0) {
        silent_since_ = Clock::now();
        return;
    }
    if (resting_) {
        resting_ = false;
        SDL_UnlockAudioDevice(device_);
    }
}

void SpeakerSound::rest_if_quiet() {
    if (resting_ || !may_rest_ || machine_speaker_hz() != 0.0) return;
    if (Clock::now() - silent_since_ < QUIET_BEFORE_REST) return;
    SDL_LockAudioDevice(device_);  // waits for a buffer being filled to be done
    resting_ = true;
}

SpeakerSound::~SpeakerSound() {
    // Closing waits for SDL's thread, which may itself be waiting at this lock.
    if (resting_) SDL_UnlockAudioDevice(device_);
    SDL_CloseAudioDevice(device_);  // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// On SDL's audio thread: reads nothing of the machine but the speaker's frequency.
void SpeakerSound::callback(void* self, Uint8* stream, int bytes) {
    SpeakerSound& sound = *static_cast<SpeakerSound*>(self);
    sound.voice_.render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)),
                        machine_speaker_hz(), sound.amplitude_, sound.rate_);
}
