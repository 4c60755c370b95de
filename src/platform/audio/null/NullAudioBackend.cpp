/*
 * Turns elapsed time into mixer frames. Advance works out how many are due, and MixFrames mixes or
 * skips them in blocks that fit buffer_, adding to written_.
 */
#include "platform/audio/null/NullAudioBackend.h"

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

NullAudioBackend::NullAudioBackend(AudioMixer& mixer, AudioSink* sink)
    : mixer_(mixer), sink_(sink), buffer_(static_cast<size_t>(AudioMixer::BlockFrames) * 2) {}

void NullAudioBackend::Advance(double seconds) {
    if (seconds <= 0) return;
    clock_ += seconds;
    // Rounding the total rather than each step keeps errors from adding up: steps of 1/144 s give
    // 333, 334 and 333 frames, exactly 1000.
    long long due = std::llround(clock_ * AudioFormat::SampleRate);
    long long frames = due - written_;
    while (frames > 0) {
        int n = frames < AudioMixer::BlockFrames ? static_cast<int>(frames) : AudioMixer::BlockFrames;
        MixFrames(n);
        frames -= n;
    }
}

void NullAudioBackend::MixFrames(int frames) {
    while (frames > 0) {
        int n = frames < AudioMixer::BlockFrames ? frames : AudioMixer::BlockFrames;
        if (sink_) {
            mixer_.Mix(buffer_.data(), n);
            sink_->Write(buffer_.data(), n);
        } else {
            mixer_.Skip(n);
        }
        written_ += n;
        frames -= n;
    }
}
