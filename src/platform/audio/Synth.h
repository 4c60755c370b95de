#pragma once
// Sounds made from a few numbers instead of sample files: each clip is a sum of layers, each
// layer an oscillator (sine partials, triangle, square, saw) or white noise, gliding
// exponentially from one frequency to another, band-passed, shaped by an attack / hold /
// exponential-decay envelope, optionally repeated as a run of notes (semitone offsets at a
// fixed step: jingles, arpeggios). The sum is saturated by `drive` (crunch) and normalised to
// a peak of 1; the clip's `gain` sets its level in the mix. A patch with `variants` > 1 makes
// that many clips "name.0", "name.1"..., each layer's gain scaled by its `variantGain` entry
// (a block hit that gets brighter, for example).
//
// The JSON form (content/settings/Sounds.json) names the same fields:
//   {"name": "wall", "maxVoices": 6, "minGap": 0.03, "gain": 0.5, "drive": 0,
//    "layers": [{"wave": "sine", "freq": [900, 600], "harmonics": [1, 0.3], "band": [0, 0],
//                "delay": 0, "duration": 0.08, "attack": 0.001, "hold": 0, "decay": 0.02,
//                "gain": 1, "notes": [0, 4, 7], "noteStep": 0.1, "variantGain": [0, 1]}]}
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/Json.h"
#include "platform/audio/AudioClip.h"

enum class SynthWave { Sine, Triangle, Square, Saw, Noise };

struct SynthLayer {
    SynthWave wave = SynthWave::Sine;
    float freqStart = 440, freqEnd = 440;        // Hz
    std::vector<float> harmonics;                // partial amplitudes of a sine layer (empty: {1})
    float bandLow = 0, bandHigh = 0;             // Hz; 0 leaves that side open
    float delay = 0, duration = 0.1f;            // seconds
    float attack = 0.002f, hold = 0, decay = 0;  // decay: e-folding seconds (0: none)
    float gain = 1;
    std::vector<float> notes;  // semitones; each note starts noteStep later
    float noteStep = 0;
    std::vector<float> variantGain;
};

struct SynthPatch {
    std::string name;
    int maxVoices = 4;
    float minGap = 0;
    float gain = 1;
    float drive = 0;
    int variants = 1;
    std::vector<SynthLayer> layers;
};

// Reads one patch; fields absent keep their defaults, fields of the wrong type are reported
// through `reader`. False when the patch has no name or no layers.
bool ReadSynthPatch(const Json& json, JsonReader& reader, SynthPatch& out);

// Renders variant `variant` of the patch at `sampleRate` (mono, peak 1).
std::vector<float> Synthesize(const SynthPatch& patch, int variant = 0, int sampleRate = AudioFormat::SampleRate);

// Every clip of the patch (one per variant), ready for Audio::AddClip.
std::vector<AudioClip> SynthesizeClips(const SynthPatch& patch);
