/*
 * Connects the mixer to an SDL audio device. Open starts SDL's audio subsystem, opens the default
 * device and unpauses it; from then on SDL calls Callback, on its own thread on desktop systems,
 * to have each buffer filled by Mix. UseSoundDevice hands the backend to the Audio object only if
 * that succeeded.
 */
#include "platform/audio/sdl/SdlAudioBackend.h"

#include <SDL2/SDL.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

SdlAudioBackend::SdlAudioBackend(AudioMixer& mixer) : mixer_(mixer) {}

// Also cleans up after an Open that failed halfway.
SdlAudioBackend::~SdlAudioBackend() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* user, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioBackend*>(user);
    // SDL gives the size in bytes; a stereo float frame takes 8, so 4096 bytes are 512 frames.
    self->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * AudioFormat::Channels));
}

bool SdlAudioBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound: SDL audio did not start (") + SDL_GetError() + ")");
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = AudioFormat::SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioFormat::Channels;
#ifdef __EMSCRIPTEN__
    want.samples = 1024;
#else
    want.samples = 512;
#endif
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    // The final 0 allows no format changes, so SDL converts where needed and the callback gets the
    // format asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::Info(std::string("No sound: no audio device (") + SDL_GetError() + ")");
        return false;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
    Log::Info("Sound: " + std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + "-frame buffer");
    return true;
}

#include <memory>

#include "platform/audio/Audio.h"

bool UseSoundDevice(Audio& audio) {
    auto device = std::make_unique<SdlAudioBackend>(audio.Mixer());
    if (!device->Open()) return false;
    audio.SetBackend(std::move(device));
    return true;
}
