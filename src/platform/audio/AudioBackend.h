#pragma once
// Where the mix goes. The SDL2 backend pulls it from the sound device on the device's own
// schedule; the null backend mixes it on the main thread, frame by frame of the game's clock,
// into memory (and on to a sink: a WAV file, a test's buffer).
class AudioMixer;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // True when this backend takes the mix from the game's clock (Advance does the mixing).
    virtual bool MixesOnMainThread() const = 0;
    // Called once per frame with the frame's length in seconds.
    virtual void Advance(double seconds) { (void)seconds; }
    virtual const char* Name() const = 0;
};

// Receives interleaved stereo float frames from the null backend.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void Write(const float* frames, int count) = 0;
};
