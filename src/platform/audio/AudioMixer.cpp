/*
 * Mixes mono voices from a fixed set of slots into interleaved stereo. Starts and stops pass
 * through a ring with one posting thread and one mixing thread, and take effect when Mix or Skip
 * begins. For each block, MixBlock sums the voices and the short fading tails of sounds that were
 * cut, then applies the gliding master gain and a peak limiter. Skip moves voices, tails and
 * master gain on without producing sound, so its stepping must stay in line with MixBlock and
 * MixVoice.
 */
#include "platform/audio/AudioMixer.h"

#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"

namespace {
// Length of the fade given to a sound that is cut, since stopping a waveform dead is heard as a
// click.
constexpr int TailFrames = 96;  // 2 ms at 48 kHz
}  // namespace

AudioMixer::AudioMixer() {
    // The limiter recovers with a 120 ms time constant; the master gain glides over 20 ms.
    limiterRelease_ = 1.0f - std::exp(-1.0f / (0.12f * AudioFormat::SampleRate));
    // A glide between 0 and 1 takes 960 frames; a larger change takes proportionally longer.
    masterStep_ = 1.0f / (0.02f * AudioFormat::SampleRate);
    std::memset(acc_, 0, sizeof acc_);
}

// The indices run on without being reduced, and their unsigned difference is the fill count even
// after they wrap past 2^32. The masking needs RingSize to be a power of two.
bool AudioMixer::Push(const Command& command) {
    uint32_t w = writeIndex_.load(std::memory_order_relaxed);
    // Pairs with the release store in TakeCommands: an entry is overwritten only after the mixing
    // thread has finished reading it.
    uint32_t r = readIndex_.load(std::memory_order_acquire);
    if (w - r >= RingSize) return false;
    ring_[w & (RingSize - 1)] = command;
    // The release makes the entry visible before the new index; published earlier, the index could
    // expose a half-written command.
    writeIndex_.store(w + 1, std::memory_order_release);
    return true;
}

bool AudioMixer::Post(const Start& start) {
    // MixVoice reads through the pointer and computes length - 1, which would wrap for an empty
    // sound.
    if (start.slot < 0 || start.slot >= MaxVoices || !start.samples || start.length == 0) return false;
    return Push({Op::Start, start});
}

bool AudioMixer::PostStop(int slot) {
    Start s;
    s.slot = slot;
    return slot >= 0 && slot < MaxVoices && Push({Op::Stop, s});
}

bool AudioMixer::PostStopAll() { return Push({Op::StopAll, {}}); }

void AudioMixer::Cut(Slot& slot) {
    if (!slot.voice.Active() || slot.voice.wait > 0) {  // a sound not yet begun just goes
        slot.voice = {};
        return;
    }
    // The tail carries on from the voice's current position while the slot is freed for a new
    // sound. A tail already fading in this slot is replaced.
    slot.tail = slot.voice;
    slot.tailFrames = TailFrames;
    slot.voice = {};
}

void AudioMixer::TakeCommands() {
    uint32_t r = readIndex_.load(std::memory_order_relaxed);
    const uint32_t w = writeIndex_.load(std::memory_order_acquire);
    for (; r != w; ++r) {
        const Command& c = ring_[r & (RingSize - 1)];
        switch (c.op) {
            case Op::Start: {
                Slot& slot = slots_[c.start.slot];
                Cut(slot);
                Voice& v = slot.voice;
                v.samples = c.start.samples;
                v.length = c.start.length;
                v.position = 0;
                // The lower bound keeps the step above zero, since a voice that does not advance
                // would never end.
                double pitch = c.start.pitch > 0.01f ? c.start.pitch : 0.01;
                // Positions are 32.32 fixed point, whole samples in the high half: pitch 1.5
                // becomes 6442450944.
                v.step = static_cast<uint64_t>(pitch * 4294967296.0);
                v.gainLeft = c.start.gainLeft;
                v.gainRight = c.start.gainRight;
                v.wait = c.start.delayFrames;
                break;
            }
            case Op::Stop:
                Cut(slots_[c.start.slot]);
                break;
            case Op::StopAll:
                for (Slot& s : slots_) Cut(s);
                break;
        }
    }
    // Published after the loop, because `c` refers into the ring and the posting thread may reuse
    // an entry as soon as this index passes it.
    readIndex_.store(r, std::memory_order_release);
}

// Linear interpolation between neighbouring samples: enough for the short percussive clips
// played here at rates within an octave or so of their own.
void AudioMixer::MixVoice(Voice& v, float* acc, int frames, float fade, float fadeStep) {
    const float* s = v.samples;
    const uint64_t end = static_cast<uint64_t>(v.length) << 32;
    const uint32_t last = v.length - 1;
    uint64_t pos = v.position;
    const float gl = v.gainLeft, gr = v.gainRight;
    for (int i = 0; i < frames && pos < end; ++i) {
        uint32_t idx = static_cast<uint32_t>(pos >> 32);
        // The low 32 bits are the fraction. At pitch 1.5 the second frame lies at 1.5, so it takes
        // the mean of samples 1 and 2.
        float frac = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
        float a = s[idx];
        // Beyond the last sample the clip counts as silence, which avoids reading past the buffer.
        float b = idx < last ? s[idx + 1] : 0.0f;
        float x = (a + (b - a) * frac) * fade;
        acc[2 * i] += x * gl;
        acc[2 * i + 1] += x * gr;
        pos += v.step;
        fade -= fadeStep;
    }
    v.position = pos;
}

void AudioMixer::MixBlock(float* out, int frames) {
    const float target = masterTarget_.load(std::memory_order_relaxed);
    const bool paused = paused_.load(std::memory_order_relaxed);
    // A pause takes hold only once the master has glided to zero; until then the voices keep
    // moving so that the fade has sound in it.
    if (paused && master_ <= 0.0f) {
        // Paused and faded out: every voice keeps its place.
        std::memset(out, 0, sizeof(float) * 2 * frames);
        return;
    }
    std::memset(acc_, 0, sizeof(float) * 2 * frames);
    for (Slot& slot : slots_) {
        Voice& v = slot.voice;
        if (v.Active()) {
            // A delay may span blocks: a wait of 300 with blocks of 256 frames, say, leaves 44,
            // and the voice then begins 44 frames into the next block.
            if (v.wait >= static_cast<uint32_t>(frames)) {
                v.wait -= static_cast<uint32_t>(frames);
            } else {
                const int skip = static_cast<int>(v.wait);
                v.wait = 0;
                MixVoice(v, acc_ + 2 * skip, frames - skip, 1.0f, 0.0f);
            }
        }
        if (slot.tailFrames > 0) {
            int n = slot.tailFrames < frames ? slot.tailFrames : frames;
            // The fade resumes from what is left, so it stays continuous over block borders: with
            // 32 of 96 frames remaining it starts at one third.
            MixVoice(slot.tail, acc_, n, float(slot.tailFrames) / TailFrames, 1.0f / TailFrames);
            slot.tailFrames -= n;
            if (slot.tailFrames == 0) slot.tail = {};
        }
    }
    const float goal = paused ? 0.0f : target;
    float master = master_, gain = limiterGain_;
    for (int i = 0; i < frames; ++i) {
        // Each step is clamped to the goal, so the gain lands on it exactly and does not swing
        // around it.
        if (master < goal)
            master = master + masterStep_ > goal ? goal : master + masterStep_;
        else if (master > goal)
            master = master - masterStep_ < goal ? goal : master - masterStep_;
        float l = acc_[2 * i] * master, r = acc_[2 * i + 1] * master;
        // Peak limiter with instant attack: the gain drops at once to what keeps this frame
        // at the ceiling, then recovers toward 1.
        float peak = std::fabs(l) > std::fabs(r) ? std::fabs(l) : std::fabs(r);
        // If the ceiling were 0.9, a peak of 1.8 would set the gain to 0.5 at once; quieter frames
        // then close a small part of the distance to 1 each.
        if (peak * gain > Ceiling)
            gain = Ceiling / peak;
        else
            gain += (1.0f - gain) * limiterRelease_;
        l *= gain;
        r *= gain;
        // Rounding in the gain above may leave a hair over: the ceiling holds exactly.
        out[2 * i] = l > Ceiling ? Ceiling : (l < -Ceiling ? -Ceiling : l);
        out[2 * i + 1] = r > Ceiling ? Ceiling : (r < -Ceiling ? -Ceiling : r);
    }
    master_ = master;
    limiterGain_ = gain;
}

void AudioMixer::Mix(float* out, int frames) {
    // Commands are taken once per call, so a start's delay counts from the first frame of this
    // buffer, whatever the number of blocks.
    TakeCommands();
    while (frames > 0) {
        int n = frames < BlockFrames ? frames : BlockFrames;
        MixBlock(out, n);
        out += 2 * n;
        frames -= n;
        framesMixed_.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
    }
}

void AudioMixer::SkipVoice(Voice& v, int frames) {
    const uint64_t end = static_cast<uint64_t>(v.length) << 32;
    // A step of zero would divide by zero below. For length 4 and step 1.5 the frames fall at 0,
    // 1.5 and 3, so rounding 2.67 up gives 3 steps and the position ends at 4.5, as in MixVoice.
    if (v.position >= end || frames <= 0 || v.step == 0) return;
    // MixVoice steps while the position is before the end: at most this many steps.
    const uint64_t toEnd = (end - v.position + v.step - 1) / v.step;
    const uint64_t steps = toEnd < static_cast<uint64_t>(frames) ? toEnd : static_cast<uint64_t>(frames);
    v.position += steps * v.step;
}

// Steps frame by frame because repeated float addition rounds differently from one multiplication,
// and the result has to match the loop in MixBlock.
float AudioMixer::GlideMaster(float master, float goal, int frames) const {
    for (int i = 0; i < frames && master != goal; ++i) {
        if (master < goal)
            master = master + masterStep_ > goal ? goal : master + masterStep_;
        else
            master = master - masterStep_ < goal ? goal : master - masterStep_;
    }
    return master;
}

void AudioMixer::Skip(int frames) {
    TakeCommands();
    while (frames > 0) {
        const int n = frames < BlockFrames ? frames : BlockFrames;
        frames -= n;
        framesMixed_.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
        const bool paused = paused_.load(std::memory_order_relaxed);
        if (paused && master_ <= 0.0f) continue;  // every voice keeps its place
        for (Slot& slot : slots_) {
            Voice& v = slot.voice;
            if (v.Active()) {
                if (v.wait >= static_cast<uint32_t>(n)) {
                    v.wait -= static_cast<uint32_t>(n);
                } else {
                    const int skip = static_cast<int>(v.wait);
                    v.wait = 0;
                    SkipVoice(v, n - skip);
                }
            }
            if (slot.tailFrames > 0) {
                const int t = slot.tailFrames < n ? slot.tailFrames : n;
                SkipVoice(slot.tail, t);
                slot.tailFrames -= t;
                if (slot.tailFrames == 0) slot.tail = {};
            }
        }
        // Moved after the voices, as in MixBlock, so the test for a finished pause sees the master
        // as the previous block left it.
        master_ = GlideMaster(master_, paused ? 0.0f : masterTarget_.load(std::memory_order_relaxed), n);
    }
}

// Fading tails are not counted, so a sound that was cut no longer adds to the number.
int AudioMixer::ActiveVoices() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.voice.Active() ? 1 : 0;
    return n;
}
