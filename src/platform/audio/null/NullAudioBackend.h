#pragma once
// Mixes on the main thread as the game's clock advances: exactly round(t * 48000) frames by
// the time t, so a headless run's sound lines up with its trace to the sample. The frames go
// to the sink if there is one (a WAV file, a test's buffer); without one nobody hears them, and
// the mixer only moves its voices on as mixing would (AudioMixer::Skip).
#include <vector>

#include "platform/audio/AudioBackend.h"

class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(AudioMixer& mixer, AudioSink* sink = nullptr);
    bool MixesOnMainThread() const override { return true; }
    void Advance(double seconds) override;
    const char* Name() const override { return "null"; }

    // Mixes `frames` frames now (tests).
    void MixFrames(int frames);
    long long FramesWritten() const { return written_; }
    double Clock() const { return clock_; }

private:
    AudioMixer& mixer_;
    AudioSink* sink_;
    std::vector<float> buffer_;
    double clock_ = 0;
    long long written_ = 0;
};
