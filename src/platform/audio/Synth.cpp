/*
 * Turns patches into mono samples in two stages. ReadSynthPatch fills a SynthPatch from JSON,
 * dropping layers that cannot be rendered; Synthesize then sizes one buffer for the longest layer,
 * lets RenderLayer add each note of each layer into it, and scales the result to a peak of 1.
 * SynthesizeClips repeats that per variant. Noise is seeded from the patch's name, the layer and
 * the note, so rendering a patch again gives the same samples.
 */
#include "platform/audio/Synth.h"

#include <cmath>

namespace {
constexpr float TwoPi = 6.28318531f;
constexpr float EndFade = 0.003f;  // seconds of fade at a layer's end, so it never clicks

// One-pole low-pass coefficient for a cut-off frequency.
float OnePole(float hz, int rate) { return 1.0f - std::exp(-TwoPi * hz / static_cast<float>(rate)); }

// Bounds the wave tables below. They hold one entry more, because partial k sits at index k and
// index 0 stays 0.
constexpr int MaxPartials = 48;

// The Fourier amplitudes of the classic waves, partial k at index k.
struct Series {
    float triangle[MaxPartials + 1] = {};
    float square[MaxPartials + 1] = {};
    float saw[MaxPartials + 1] = {};
    // Square and triangle have odd partials only, so their even entries keep the 0 they were
    // initialised with. The triangle's sign alternates along the odd ones: k = 1 is positive, k =
    // 3 negative (3 / 2 is 1, odd), k = 5 positive.
    Series() {
        for (int k = 1; k <= MaxPartials; ++k) {
            saw[k] = (k % 2 ? 2.0f : -2.0f) / (3.14159265f * static_cast<float>(k));
            if (k % 2 == 0) continue;
            square[k] = 4.0f / (3.14159265f * static_cast<float>(k));
            triangle[k] = ((k / 2) % 2 ? -8.0f : 8.0f) / (3.14159265f * 3.14159265f * static_cast<float>(k * k));
        }
    }
};

// The tables are built once, on the first call. Any wave other than Triangle and Square gets the
// saw table, so callers pass only the three series waves.
const float* WaveTable(SynthWave wave) {
    static const Series series;
    return wave == SynthWave::Triangle ? series.triangle : wave == SynthWave::Square ? series.square : series.saw;
}

// A linear congruential generator that relies on 32-bit wrap-around. Only the upper 24 bits are
// used, which a float holds exactly: 0 maps to -1 and 16777215 to just below 1.
struct Noise {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// FNV-1a over the name's bytes, with the salt mixed into the start value. The cast to unsigned
// char gives the same hash whether or not char is signed, and 0 is never returned.
uint32_t Hash(const std::string& s, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h ? h : 1u;
}

// Adds one note of a layer to `out`, sample by sample: oscillator, band-pass, envelope. The
// layer's duration must be above 0, since the glide divides by it.
void RenderLayer(const SynthLayer& l, float gain, float semitones, uint32_t seed, int rate, float* out, int frames) {
    // 12 semitones double the frequency and 7 multiply it by about 1.498. Both ends of the glide
    // move by the same ratio, so its shape is kept.
    const float ratio = std::pow(2.0f, semitones / 12.0f);
    const float f0 = l.freqStart * ratio, f1 = l.freqEnd * ratio;
    // The logarithm needs two positive frequencies; otherwise the glide is 0 and the pitch stays
    // at f0.
    const float glide = f0 > 0 && f1 > 0 ? std::log(f1 / f0) : 0.0f;
    const float dt = 1.0f / static_cast<float>(rate);
    const float lowCut = l.bandLow > 0 ? OnePole(l.bandLow, rate) : 0;
    const float highCut = l.bandHigh > 0 ? OnePole(std::fmin(l.bandHigh, 0.45f * rate), rate) : 0;
    static const float one[] = {1};
    const float* partials = l.harmonics.empty() ? one : l.harmonics.data();
    const int partialCount = l.harmonics.empty() ? 1 : static_cast<int>(l.harmonics.size());
    Noise noise{seed};
    double phase = 0;  // in cycles
    float hp1 = 0, hp2 = 0, lp1 = 0, lp2 = 0;
    // The exponential glide and decay advance by one factor per sample.
    double f = f0;
    // Multiplying by this once per sample reaches f1 after `duration` seconds. From 900 to 600 Hz
    // in 0.08 s at 48000 Hz it is exp(ln(2/3) / 3840), about 0.999894; a factor so near 1 is kept
    // in double because its rounding error builds up over thousands of steps.
    const double glideStep = std::exp(static_cast<double>(glide) * dt / l.duration);
    double decay = 1;
    const double decayStep = l.decay > 0 ? std::exp(-static_cast<double>(dt) / l.decay) : 1.0;
    const float sustainEnd = l.attack + l.hold;
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) * dt;
        float x = 0;
        const float p = static_cast<float>(phase - std::floor(phase));
        switch (l.wave) {
            case SynthWave::Sine: {
                // sin(k p) by the Chebyshev recurrence; partials above Nyquist are left out.
                const float s1 = std::sin(TwoPi * p), c2 = 2.0f * std::cos(TwoPi * p);
                // The recurrence starts from sin(0) = 0 and sin(p), so its first step gives 2
                // cos(p) sin(p) = sin(2p). It must also advance past partials that are left out.
                float prev = 0, cur = s1;
                for (int k = 1; k <= partialCount; ++k) {
                    if (f * k < 0.45 * rate) x += partials[k - 1] * cur;
                    float next = c2 * cur - prev;
                    prev = cur;
                    cur = next;
                }
                break;
            }
            case SynthWave::Triangle:
            case SynthWave::Square:
            case SynthWave::Saw: {
                // Band-limited: the wave's Fourier series up to Nyquist (at most 48 partials;
                // a triangle's fall as 1/k^2, so 15 of them reach -47 dB), so that a falling
                // sweep never folds back as an inharmonic whine.
                int top = static_cast<int>(0.45 * rate / f);
                // `top` follows the gliding frequency on every sample: at 48000 Hz a 2000 Hz saw
                // gets 10 partials (21600 / 2000 = 10.8), and a falling sweep gains more as it
                // drops.
                const int most = l.wave == SynthWave::Triangle ? 15 : MaxPartials;
                if (top > most) top = most;
                const float s1 = std::sin(TwoPi * p), c2 = 2.0f * std::cos(TwoPi * p);
                float prev = 0, cur = s1;
                for (int k = 1; k <= top; ++k) {
                    x += WaveTable(l.wave)[k] * cur;
                    float next = c2 * cur - prev;
                    prev = cur;
                    cur = next;
                }
                break;
            }
            case SynthWave::Noise:
                x = noise.Next();
                break;
        }
        // Phase is accumulated rather than computed as f * t, so the wave stays continuous while
        // the frequency changes.
        phase += f * dt;
        f *= glideStep;
        // Band-pass: two one-pole high-passes and two one-pole low-passes (12 dB per octave).
        if (lowCut > 0) {
            // Each stage tracks the slow part of the signal and subtracts it, leaving what lies
            // above the cut-off.
            hp1 += lowCut * (x - hp1);
            x -= hp1;
            hp2 += lowCut * (x - hp2);
            x -= hp2;
        }
        if (highCut > 0) {
            lp1 += highCut * (x - lp1);
            lp2 += highCut * (lp1 - lp2);
            x = lp2;
        }
        // Attack, hold, then exponential decay; a short fade at the end so it never clicks.
        float e;
        if (t < l.attack) {
            e = t / l.attack;
        } else if (t < sustainEnd) {
            e = 1;
        } else {
            // The decay factor is still 1 on the first sample after the hold, so the envelope
            // continues without a step. With a decay of 0 the factor stays 1 and only the end fade
            // closes the layer.
            e = static_cast<float>(decay);
            decay *= decayStep;
        }
        const float left = l.duration - t;
        // With 0.0015 s left the level is halved. The frame count is rounded up, so `left` can
        // reach 0 or below on the last sample, which is then silent.
        if (left < EndFade) e *= left > 0 ? left / EndFade : 0;
        out[i] += x * gain * e;
    }
}

// An unknown name is reported but still yields a sine, so the layer is kept.
SynthWave WaveNamed(const std::string& name, JsonReader& reader) {
    if (name == "sine") return SynthWave::Sine;
    if (name == "triangle") return SynthWave::Triangle;
    if (name == "square") return SynthWave::Square;
    if (name == "saw") return SynthWave::Saw;
    if (name == "noise") return SynthWave::Noise;
    reader.Error("wave", "is not one of sine, triangle, square, saw, noise");
    return SynthWave::Sine;
}

// A single number, bare or in an array of one, sets both ends, giving a constant frequency for
// "freq". A wrong count is reported and leaves `a` and `b` as they were.
void ReadPair(const Json& json, JsonReader& reader, const char* key, float& a, float& b) {
    if (json.contains(key) && json[key].is_number()) {
        a = b = json[key].get<float>();
        return;
    }
    std::vector<float> v;
    if (!reader.Read(json, key, v)) return;
    if (v.size() == 1)
        a = b = v[0];
    else if (v.size() == 2)
        a = v[0], b = v[1];
    else
        reader.Error(key, "needs one or two numbers");
}
}  // namespace

// Layers are appended to `out`, so pass a fresh patch. A reported error does not by itself make
// the result false: bad layers are skipped and the rest can still form a patch.
bool ReadSynthPatch(const Json& json, JsonReader& reader, SynthPatch& out) {
    if (!json.is_object()) return false;
    reader.Read(json, "name", out.name);
    reader.Read(json, "maxVoices", out.maxVoices);
    reader.Read(json, "minGap", out.minGap);
    reader.Read(json, "gain", out.gain);
    reader.Read(json, "drive", out.drive);
    reader.Read(json, "variants", out.variants);
    if (out.variants < 1) out.variants = 1;
    if (json.contains("layers") && json["layers"].is_array()) {
        for (const Json& lj : json["layers"]) {
            if (!lj.is_object()) continue;
            SynthLayer l;
            std::string wave;
            if (reader.Read(lj, "wave", wave)) l.wave = WaveNamed(wave, reader);
            ReadPair(lj, reader, "freq", l.freqStart, l.freqEnd);
            reader.Read(lj, "harmonics", l.harmonics);
            ReadPair(lj, reader, "band", l.bandLow, l.bandHigh);
            reader.Read(lj, "delay", l.delay);
            reader.Read(lj, "duration", l.duration);
            reader.Read(lj, "attack", l.attack);
            reader.Read(lj, "hold", l.hold);
            reader.Read(lj, "decay", l.decay);
            reader.Read(lj, "gain", l.gain);
            reader.Read(lj, "notes", l.notes);
            reader.Read(lj, "noteStep", l.noteStep);
            reader.Read(lj, "variantGain", l.variantGain);
            // RenderLayer divides by the duration, so such a layer must not get through.
            if (l.duration <= 0) {
                reader.Error("duration", "must be above 0");
                continue;
            }
            // Even an instant attack ramps up from 0 over about five samples at 48000 Hz, so the
            // sound does not start with a jump.
            if (l.attack < 1e-4f) l.attack = 1e-4f;
            out.layers.push_back(std::move(l));
        }
    }
    return !out.name.empty() && !out.layers.empty();
}

std::vector<float> Synthesize(const SynthPatch& patch, int variant, int rate) {
    float length = 0;
    for (const SynthLayer& l : patch.layers) {
        size_t notes = l.notes.empty() ? 1 : l.notes.size();
        // The last note starts (notes - 1) steps after the first: three notes 0.1 s apart, each
        // 0.08 s long, need 0.28 s.
        length = std::fmax(length, l.delay + static_cast<float>(notes - 1) * l.noteStep + l.duration);
    }
    std::vector<float> out(static_cast<size_t>(std::ceil(length * static_cast<float>(rate))) + 1, 0.0f);
    // Counted before silent layers are skipped, so a layer keeps its number, and with it its noise
    // seed, in every variant.
    uint32_t layerIndex = 0;
    for (const SynthLayer& l : patch.layers) {
        ++layerIndex;
        float gain = l.gain;
        // Variants beyond the list reuse its last entry: with [0, 1], variant 0 silences the layer
        // and variants 1, 2 and 3 play it in full.
        if (!l.variantGain.empty())
            gain *= l.variantGain[static_cast<size_t>(variant) < l.variantGain.size() ? static_cast<size_t>(variant)
                                                                                      : l.variantGain.size() - 1];
        if (gain == 0) continue;
        const size_t notes = l.notes.empty() ? 1 : l.notes.size();
        for (size_t n = 0; n < notes; ++n) {
            float start = l.delay + static_cast<float>(n) * l.noteStep;
            size_t at = static_cast<size_t>(std::lround(start * static_cast<float>(rate)));
            int frames = static_cast<int>(std::ceil(l.duration * static_cast<float>(rate)));
            if (at >= out.size()) continue;
            // The start is rounded and the length rounded up separately, so a note could run past
            // the buffer's end; it is cut there.
            if (at + static_cast<size_t>(frames) > out.size()) frames = static_cast<int>(out.size() - at);
            RenderLayer(l, gain, l.notes.empty() ? 0.0f : l.notes[n],
                        Hash(patch.name, layerIndex * 131u + static_cast<uint32_t>(n)), rate, out.data() + at, frames);
        }
    }
    // An all-zero buffer is left alone, as its peak cannot be divided by.
    auto normalise = [&out] {
        float peak = 0;
        for (float x : out) peak = std::fmax(peak, std::fabs(x));
        if (peak > 0)
            for (float& x : out) x /= peak;
    };
    normalise();
    // Drive acts on a signal whose peak is already 1, so its effect does not depend on the layers'
    // absolute gains. With a drive of 2, a sample at 0.5 becomes tanh(1) / tanh(2), about 0.79,
    // while the peak returns to 1.
    if (patch.drive > 0) {
        // Saturation of the normalised sum: louder parts flatten, which adds the grit of a crunch.
        for (float& x : out) x = std::tanh(x * patch.drive);
        normalise();
    }
    return out;
}

// The patch's gain is passed on in each clip, not multiplied into the samples, which keep their
// peak of 1.
std::vector<AudioClip> SynthesizeClips(const SynthPatch& patch) {
    std::vector<AudioClip> clips;
    for (int v = 0; v < patch.variants; ++v) {
        AudioClip c;
        c.name = patch.variants > 1 ? patch.name + "." + std::to_string(v) : patch.name;
        c.samples = Synthesize(patch, v);
        c.maxVoices = patch.maxVoices;
        c.minGap = patch.minGap;
        c.gain = patch.gain;
        clips.push_back(std::move(c));
    }
    return clips;
}
