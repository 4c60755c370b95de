/*
 * Fills the sound settings from JSON: the master volume, then the nested play group, then the list
 * of clips. Load starts from an object that holds the code defaults and returns it even when
 * loading fails. Malformed pulses and clips are reported through the reader and passed over, so
 * one wrong entry does not end the pass.
 */
#include "sound/SoundSettings.h"

namespace {
void ReadPulse(const Json& json, JsonReader& reader, const char* key, HapticPulse& out) {
    std::vector<float> v;
    if (!reader.Read(json, key, v)) return;
    // Checked before anything is written, so a list such as [0.35] leaves both fields of the pulse
    // as they were.
    if (v.size() != 2) {
        reader.Error(key, "needs [strength, milliseconds]");
        return;
    }
    out.strength = v[0];
    out.milliseconds = static_cast<int>(v[1]);
}
}  // namespace

void SoundSettings::Deserialize(const Json& json, JsonReader& reader) {
    reader.Read(json, "volume", volume);
    if (json.contains("play") && json["play"].is_object()) {
        const Json& p = json["play"];
        reader.Read(p, "panWidth", panWidth);
        reader.Read(p, "pitchJitter", pitchJitter);
        reader.Read(p, "shotPitchStep", shotPitchStep);
        reader.Read(p, "shotPitchMax", shotPitchMax);
        reader.Read(p, "blockPitch", blockPitch);
        reader.Read(p, "brightBelow", brightBelow);
        reader.Read(p, "comboEvery", comboEvery);
        reader.Read(p, "comboSemitones", comboSemitones);
        reader.Read(p, "comboMaxSteps", comboMaxSteps);
        reader.Read(p, "countPitchStep", countPitchStep);
        reader.Read(p, "countPitchMax", countPitchMax);
        ReadPulse(p, reader, "breakPulse", breakPulse);
        ReadPulse(p, reader, "winPulse", winPulse);
        ReadPulse(p, reader, "losePulse", losePulse);
    }
    // Runs even without a play group; an authored 0 or -3 becomes 1, so the interval stays
    // positive.
    if (comboEvery < 1) comboEvery = 1;
    if (json.contains("clips") && json["clips"].is_array()) {
        for (const Json& c : json["clips"]) {
            SynthPatch patch;
            if (ReadSynthPatch(c, reader, patch))
                clips.push_back(std::move(patch));
            else
                reader.Error("clips", "has a clip without a name or layers");
        }
    }
}

SoundSettings SoundSettings::Load() {
    SoundSettings s;
    if (!LoadSettingsAsset(FileName, s)) Log::Warning("No instance of Sounds found, using default values");
    return s;
}
