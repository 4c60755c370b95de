#pragma once
// The mixer behind every audio backend: a fixed table of voices, each playing one clip with its
// own left/right gains and playback rate, summed into interleaved stereo float frames and
// passed through the master gain and a peak limiter.
//
// Two sides: the control side (the main thread) posts commands; the mix side (the audio
// device's callback, or the null backend on the main thread) takes them at the start of each
// Mix call. Commands travel through a fixed single-producer single-consumer ring of atomics,
// so neither side ever waits for the other, and Mix allocates nothing.
#include <atomic>
#include <cstdint>

class AudioMixer {
public:
    static constexpr int MaxVoices = 24;
    static constexpr int BlockFrames = 256;   // Mix works through longer requests in blocks
    static constexpr float Ceiling = 0.891f;  // -1 dBFS: the limiter's output never passes it

    struct Start {
        int slot = 0;
        const float* samples = nullptr;
        uint32_t length = 0;
        float gainLeft = 0, gainRight = 0;
        float pitch = 1;           // playback rate: 2 is an octave up and half as long
        uint32_t delayFrames = 0;  // silent frames before the sound begins
    };

    AudioMixer();

    // Control side. False when the ring is full (the command is dropped).
    bool Post(const Start& start);
    bool PostStop(int slot);
    bool PostStopAll();
    // The master gain the mix glides to (about 20 ms), and whether the voices stand still
    // once it has reached 0 (a paused device keeps its place in every sound).
    void SetMasterGain(float gain) { masterTarget_.store(gain, std::memory_order_relaxed); }
    void SetPaused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }

    // Mix side: writes `frames` interleaved stereo frames to `out`.
    void Mix(float* out, int frames);
    // Mix side, when nobody hears the output (the null backend without a sink): moves every
    // voice, wait, cut tail and the master gain's glide on by `frames` exactly as Mix would,
    // without summing samples. The limiter, which only shapes samples, keeps its gain.
    void Skip(int frames);

    // Mix side, read by tests and benchmarks on the thread that mixes.
    int ActiveVoices() const;
    float LimiterGain() const { return limiterGain_; }
    // Frames mixed so far; safe to read from any thread.
    uint64_t FramesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

private:
    enum class Op : uint8_t { Start, Stop, StopAll };
    struct Command {
        Op op;
        Start start;
    };
    struct Voice {
        const float* samples = nullptr;
        uint32_t length = 0;
        uint64_t position = 0;  // 32.32 fixed point, in samples
        uint64_t step = 0;
        float gainLeft = 0, gainRight = 0;
        uint32_t wait = 0;  // frames still to wait before the start
        bool Active() const { return samples && (position >> 32) < length; }
    };
    // A slot whose voice was cut (stolen or stopped) fades the old voice out over a few
    // milliseconds beside the new one, so a cut never clicks.
    struct Slot {
        Voice voice;
        Voice tail;
        int tailFrames = 0;
    };

    bool Push(const Command& command);
    void TakeCommands();
    void Cut(Slot& slot);
    static void MixVoice(Voice& v, float* acc, int frames, float fadeFrom, float fadeStep);
    // Where MixVoice leaves the voice after `frames` frames.
    static void SkipVoice(Voice& v, int frames);
    // The master gain's glide over `frames` frames toward the target (or 0 while paused).
    float GlideMaster(float master, float goal, int frames) const;
    void MixBlock(float* out, int frames);

    static constexpr uint32_t RingSize = 512;  // a power of two
    Command ring_[RingSize];
    std::atomic<uint32_t> writeIndex_{0};
    std::atomic<uint32_t> readIndex_{0};

    std::atomic<float> masterTarget_{1};
    std::atomic<bool> paused_{false};

    Slot slots_[MaxVoices];
    float acc_[BlockFrames * 2];
    float master_ = 1;
    float limiterGain_ = 1;
    float limiterRelease_;
    float masterStep_;
    std::atomic<uint64_t> framesMixed_{0};
};
