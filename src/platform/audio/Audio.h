#pragma once
// The engine's sound service: clips by name, and Play, which decides on the main thread which
// voice a start gets and hands it to the mixer.
//
//   ClipId hit = audio.AddClip(std::move(clip));
//   audio.Play(hit, {.gain = 0.8f, .pan = -0.3f, .pitch = 1.1f});
//
// The rules of a start, in order: nothing while sound is off; a clip started less than its
// minimum gap ago starts when the gap is over, if that is at most one gap away, and not at all
// otherwise (so that sixty hits in one frame give a quick rattle of a few); a clip at its own
// voice limit takes over its oldest
// voice; otherwise a free voice, or, when all are busy, the quietest (its start gain times the
// part of it still to play), the oldest of equals. Voices are followed on the main thread by
// their known length, so every decision is made at once and is the same in every run; each
// start is written to the trace as a `sound` event.
//
// The master gain is the sound switch times the window's focus: switching off or losing focus
// glides the mix to silence; losing focus also pauses every voice where it is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

using ClipId = int;
constexpr ClipId NoClip = -1;

struct PlayParams {
    float gain = 1;
    float pan = 0;    // -1 left .. 1 right
    float pitch = 1;  // playback rate
};

class Audio {
public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The instance the game plays through (the last one made and not yet destroyed), or null.
    static Audio* Current();

    AudioMixer& Mixer() { return mixer_; }
    // Takes the backend that carries the mix (the null backend until one is given).
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* Backend() const { return backend_.get(); }

    ClipId AddClip(AudioClip clip);
    ClipId FindClip(const std::string& name) const;
    const AudioClip* Clip(ClipId id) const;
    int ClipCount() const { return static_cast<int>(clips_.size()); }

    // True when the sound was started.
    bool Play(ClipId clip, const PlayParams& params = {});

    // The player's switch; --mute forces it off for the run.
    void SetEnabled(bool enabled);
    void SetForcedMute(bool muted);
    bool Enabled() const { return enabled_ && !forcedMute_; }
    void SetFocused(bool focused);
    void SetVolume(float volume);

    // Advances the voices' clock by one frame (and mixes it on the null backend).
    void Advance(double seconds);
    double Clock() const { return clock_; }
    // Voices still sounding by the main thread's account.
    int PlayingVoices() const;
    int PlayingVoices(ClipId clip) const;

private:
    struct VoiceInfo {
        ClipId clip = NoClip;
        double start = 0, end = -1;
        float gain = 0;
        uint64_t serial = 0;
    };
    int PickVoice(ClipId clip) const;
    void UpdateMaster();

    AudioMixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<std::unique_ptr<AudioClip>> clips_;  // stable addresses: voices read them
    std::vector<double> lastStart_;
    VoiceInfo voices_[AudioMixer::MaxVoices];
    uint64_t serial_ = 0;
    double clock_ = 0;
    bool enabled_ = true;
    bool forcedMute_ = false;
    bool focused_ = true;
    float volume_ = 1;
    Audio* previous_ = nullptr;
};
