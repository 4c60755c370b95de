#pragma once
// A short mono sound held in memory at the mixer's rate, with the rules that keep many starts
// of it in one moment from piling up: at most `maxVoices` at once and at least `minGap`
// seconds between two starts.
#include <string>
#include <vector>

struct AudioClip {
    std::string name;
    std::vector<float> samples;  // mono, at AudioFormat::SampleRate
    int maxVoices = 4;
    float minGap = 0;  // seconds
    float gain = 1;    // the clip's own level, multiplied into every start
};

namespace AudioFormat {
constexpr int SampleRate = 48000;
constexpr int Channels = 2;
}  // namespace AudioFormat
