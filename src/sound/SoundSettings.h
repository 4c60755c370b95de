#pragma once
// The game's sounds as authored in content/settings/Sounds.json: the synthesis patch of every
// clip, and the numbers that turn game events into a gain, a pitch and a pan.
#include <vector>

#include "core/AssetSingleton.h"
#include "platform/audio/Synth.h"

struct HapticPulse {
    float strength = 0.5f;
    int milliseconds = 30;
};

class SoundSettings : public SettingsAsset {
public:
    static constexpr const char* FileName = "Sounds";

    float volume = 0.8f;                                      // the master gain of the mix
    float panWidth = 0.7f;                                    // pan at the screen's edges (0: everything in the centre)
    float pitchJitter = 0.03f;                                // each start's pitch varies by up to this fraction
    float shotPitchStep = 0.015f;                             // each ball of a burst a little higher...
    float shotPitchMax = 1.3f;                                // ...up to this
    std::vector<float> blockPitch{1.35f, 1.1f, 0.9f, 0.75f};  // Small, Medium, Large, Extra
    int brightBelow = 8;       // hits on a block whose number is at or below this get brighter
    int comboEvery = 5;        // a combo note every this many contacts of a burst...
    float comboSemitones = 1;  // ...each this much higher than the last
    int comboMaxSteps = 14;
    float countPitchStep = 0.02f;  // coins counting into a counter rise in pitch...
    float countPitchMax = 1.5f;
    HapticPulse breakPulse{0.35f, 20};
    HapticPulse winPulse{0.7f, 120};
    HapticPulse losePulse{1.0f, 250};
    std::vector<SynthPatch> clips;

    void Deserialize(const Json& json, JsonReader& reader) override;
    // The asset from its file; the code defaults (and no clips) with a warning when it is missing.
    static SoundSettings Load();
};
