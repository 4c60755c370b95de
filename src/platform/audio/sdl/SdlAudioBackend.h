#pragma once
// The sound device through SDL2: 48 kHz stereo float, 512-frame buffers (about 11 ms; 1024 in
// the browser, where Web Audio runs the callback on the main thread between frames). The
// device's callback runs the mixer; SDL converts if the device wants another format.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioBackend.h"

class SdlAudioBackend : public AudioBackend {
public:
    explicit SdlAudioBackend(AudioMixer& mixer);
    ~SdlAudioBackend() override;
    // Opens and starts the device; false (with the reason logged) when there is none.
    bool Open();
    bool MixesOnMainThread() const override { return false; }
    const char* Name() const override { return "sdl"; }

private:
    static void Callback(void* user, uint8_t* stream, int bytes);
    AudioMixer& mixer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

class Audio;
// Moves `audio` onto the sound device; false (logged) when there is none, and the audio stays
// on its null backend.
bool UseSoundDevice(Audio& audio);
