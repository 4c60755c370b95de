/*
 * Chooses a mixer slot for each sound start on the main thread and queues the start for the mixer.
 * It does not ask the mixer what is playing: voices_ holds the time at which each slot's sound
 * ends, measured on clock_, so Advance must be called every frame for slots to come free. Play
 * updates voices_ and the clip's last start only after the mixer has accepted the command. The
 * switch, forced mute, focus and volume meet in UpdateMaster, which sets the mixer's gain and
 * pause.
 */
#include "platform/audio/Audio.h"

#include <cmath>

#include "platform/audio/null/NullAudioBackend.h"
#include "platform/core/Trace.h"

namespace {
Audio* current = nullptr;
}  // namespace

// Instances form a chain through previous_, so they should be destroyed newest first; each then
// hands Current back to the one before it.
Audio::Audio() : previous_(current) {
    current = this;
    backend_ = std::make_unique<NullAudioBackend>(mixer_);
}

Audio::~Audio() {
    backend_.reset();  // a device stops calling the mixer before the mixer goes
    if (current == this) current = previous_;
}

Audio* Audio::Current() { return current; }

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is destroyed before the new one is installed, and a null argument brings
    // back the null backend, so backend_ is not left empty.
    backend_.reset();
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>(mixer_);
}

ClipId Audio::AddClip(AudioClip clip) {
    clips_.push_back(std::make_unique<AudioClip>(std::move(clip)));
    // Ids index both vectors, so they must grow together. The far past lets a first start at clock
    // 0 clear its gap.
    lastStart_.push_back(-1e9);
    return static_cast<ClipId>(clips_.size() - 1);
}

// With duplicate names the clip added first is found.
ClipId Audio::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name == name) return static_cast<ClipId>(i);
    return NoClip;
}

const AudioClip* Audio::Clip(ClipId id) const {
    return id >= 0 && id < ClipCount() ? clips_[static_cast<size_t>(id)].get() : nullptr;
}

int Audio::PickVoice(ClipId clip) const {
    const AudioClip* c = Clip(clip);
    int sameCount = 0, oldestSame = -1, free = -1, quietest = -1;
    float quietestLevel = 0;
    for (int i = 0; i < AudioMixer::MaxVoices; ++i) {
        const VoiceInfo& v = voices_[i];
        // An unused slot has end -1, so it counts as free from clock 0.
        if (v.end <= clock_) {
            if (free < 0) free = i;
            continue;
        }
        if (v.clip == clip) {
            ++sameCount;
            if (oldestSame < 0 || v.serial < voices_[oldestSame].serial) oldestSame = i;
        }
        // A voice of gain 0.8 with a quarter of its length left scores 0.2. The cap at 1 is for a
        // start still waiting, whose time to the end exceeds its length.
        float left = v.end > v.start ? static_cast<float>(std::fmin(1.0, (v.end - clock_) / (v.end - v.start))) : 0.0f;
        float level = v.gain * left;
        if (quietest < 0 || level < quietestLevel || (level == quietestLevel && v.serial < voices_[quietest].serial)) {
            quietest = i;
            quietestLevel = level;
        }
    }
    // The clip's own limit comes before free slots, so a clip at its limit replaces itself even
    // when others are idle. A limit below 1 counts as 1.
    if (c && sameCount >= (c->maxVoices > 0 ? c->maxVoices : 1)) return oldestSame;
    return free >= 0 ? free : quietest;
}

bool Audio::Play(ClipId clip, const PlayParams& params) {
    const AudioClip* c = Clip(clip);
    if (!c || c->samples.empty() || !Enabled()) return false;
    double& last = lastStart_[static_cast<size_t>(clip)];
    // A start within the gap waits for its end, at most one gap: many hits in one frame come
    // out as a quick rattle of a few, and a steady stream keeps to one per gap.
    double start = clock_;
    // With a gap of 0.05 and three hits at clock 1.0, the first starts at 1.0, the second at 1.05,
    // and the third would need 1.10, more than one gap away, and is refused. The 1e-9 absorbs
    // rounding.
    if (c->minGap > 0 && clock_ - last < c->minGap - 1e-9) {
        start = last + c->minGap;
        if (start - clock_ > c->minGap + 1e-9) return false;
    }
    const int slot = PickVoice(clip);
    const float gain = std::fmax(0.0f, params.gain * c->gain);
    const float pan = std::fmin(1.0f, std::fmax(-1.0f, params.pan));
    const float pitch = std::fmin(4.0f, std::fmax(0.25f, params.pitch));
    // Equal-power panning: the sum of the two sides' power is the same at every position.
    const float angle = (pan + 1.0f) * 0.78539816f;
    AudioMixer::Start command;
    command.slot = slot;
    command.samples = c->samples.data();
    command.length = static_cast<uint32_t>(c->samples.size());
    // Pan -1 gives angle 0, all left; pan 0 gives about 0.707 on each side; pan 1 gives all right.
    command.gainLeft = gain * std::cos(angle);
    command.gainRight = gain * std::sin(angle);
    command.pitch = pitch;
    const long long delay = std::llround((start - clock_) * AudioFormat::SampleRate);
    command.delayFrames = static_cast<uint32_t>(delay > 0 ? delay : 0);
    // A refused command leaves the records alone, so a sound that never starts neither holds a
    // slot nor delays the next one.
    if (!mixer_.Post(command)) return false;
    VoiceInfo& v = voices_[slot];
    v.clip = clip;
    v.start = start;
    // Uses the clamped pitch, the same one sent to the mixer: 48000 samples at pitch 2 last half a
    // second.
    v.end = start + static_cast<double>(c->samples.size()) / (AudioFormat::SampleRate * static_cast<double>(pitch));
    v.gain = gain;
    v.serial = ++serial_;
    last = start;
    if (Trace::Enabled())
        TraceEvent("sound")
            .Field("name", c->name)
            .Field("gain", gain)
            .Field("pan", pan)
            .Field("pitch", pitch)
            .Field("voice", slot)
            .Field("delay", start - clock_);
    return true;
}

void Audio::UpdateMaster() {
    mixer_.SetMasterGain(Enabled() && focused_ ? volume_ : 0.0f);
    mixer_.SetPaused(!focused_);
}

void Audio::SetEnabled(bool enabled) {
    enabled_ = enabled;
    UpdateMaster();
}

void Audio::SetForcedMute(bool muted) {
    forcedMute_ = muted;
    UpdateMaster();
}

void Audio::SetFocused(bool focused) {
    focused_ = focused;
    UpdateMaster();
}

void Audio::SetVolume(float volume) {
    volume_ = std::fmax(0.0f, volume);
    UpdateMaster();
}

void Audio::Advance(double seconds) {
    if (seconds <= 0) return;
    clock_ += seconds;
    if (backend_) backend_->Advance(seconds);
}

// Only the end is compared, so a start still waiting out its gap counts too.
int Audio::PlayingVoices() const {
    int n = 0;
    for (const VoiceInfo& v : voices_) n += v.end > clock_ ? 1 : 0;
    return n;
}

int Audio::PlayingVoices(ClipId clip) const {
    int n = 0;
    for (const VoiceInfo& v : voices_) n += v.end > clock_ && v.clip == clip ? 1 : 0;
    return n;
}
