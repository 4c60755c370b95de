// Synthesis from authored numbers, the WAV files, and the vibration pulses' rate limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/assets/Json.h"
#include "platform/audio/Synth.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/haptics/Haptics.h"

namespace {

// Reads a patch from JSON text and hands back the reader's fault count when asked. The result of
// ReadSynthPatch is not looked at, so a patch with faulty layers still comes back for the test to
// inspect.
SynthPatch Parse(const char* text, int* errors = nullptr) {
    Json json;
    EXPECT_TRUE(ParseJson(text, json));
    JsonReader reader("Sounds.json");
    SynthPatch patch;
    ReadSynthPatch(json, reader, patch);
    if (errors) *errors = reader.Errors();
    return patch;
}

// The dominant frequency of a stretch of samples, by counting upward zero crossings.
double ZeroCrossingHz(const std::vector<float>& s, size_t from, size_t to) {
    // A plain tone crosses upward once a cycle: at 48000 samples a second, 176 crossings in 19200
    // samples give 176 * 48000 / 19200 = 440 Hz. One crossing more or less moves that by 2.5 Hz,
    // which the tolerance of 5 allows for. The range must not be empty, and must end within the
    // samples.
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += s[i - 1] < 0 && s[i] >= 0 ? 1 : 0;
    return crossings * double(AudioFormat::SampleRate) / double(to - from);
}

TEST(Synth, NotesGlidesAndVariantsComeOutAsAuthored) {
    SynthPatch jingle = Parse(R"({"name": "win", "layers": [
        {"wave": "sine", "freq": 440, "notes": [0, 12], "noteStep": 0.5, "duration": 0.5, "attack": 0.001}]})");
    std::vector<float> s = Synthesize(jingle);
    // The second note starts at 0.5 s and lasts 0.5 s, so the clip is 1 s long.
    EXPECT_NEAR(double(s.size()) / AudioFormat::SampleRate, 1.0, 0.001);
    // Each window stays inside one note, clear of its attack and fade: at 48 kHz this is 0.05 to
    // 0.45 s, the next 0.55 to 0.95 s.
    EXPECT_NEAR(ZeroCrossingHz(s, 2400, 21600), 440, 5);
    EXPECT_NEAR(ZeroCrossingHz(s, 26400, 45600), 880, 5) << "12 semitones: an octave up";
    float peak = 0;
    for (float x : s) peak = std::fmax(peak, std::fabs(x));
    EXPECT_NEAR(peak, 1.0f, 1e-6f);
    EXPECT_NEAR(s.back(), 0.0f, 1e-3f) << "the end fades: no click";

    SynthPatch sweep = Parse(R"({"name": "s", "layers": [{"wave": "sine", "freq": [2000, 500], "duration": 0.4}]})");
    std::vector<float> g = Synthesize(sweep);
    // A window averages the frequencies the glide passes through, so the bounds are looser than
    // the authored 2000 and 500.
    EXPECT_GT(ZeroCrossingHz(g, 0, 4800), 1500);
    EXPECT_LT(ZeroCrossingHz(g, g.size() - 4800, g.size()), 700);

    // The noise layer's gains are 0 for the first variant and 1 for the second; the third has no
    // entry of its own.
    SynthPatch hit = Parse(R"({"name": "hit", "variants": 3, "maxVoices": 5, "minGap": 0.03, "gain": 0.3, "layers": [
        {"wave": "sine", "freq": 300, "duration": 0.1},
        {"wave": "noise", "band": [4000, 9000], "duration": 0.1, "variantGain": [0, 1]}]})");
    std::vector<AudioClip> clips = SynthesizeClips(hit);
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].name, "hit.0");
    EXPECT_EQ(clips[2].name, "hit.2");
    EXPECT_EQ(clips[1].maxVoices, 5);
    EXPECT_FLOAT_EQ(clips[1].minGap, 0.03f);
    // The first variant is the 300 Hz sine alone, so the second must count above about 900 Hz.
    EXPECT_GT(ZeroCrossingHz(clips[1].samples, 0, 4800), 3 * ZeroCrossingHz(clips[0].samples, 0, 4800))
        << "the later variant carries the bright noise";
    EXPECT_EQ(clips[1].samples, clips[2].samples) << "past its list a variant takes the last gain";
    EXPECT_EQ(Synthesize(hit, 1), clips[1].samples) << "noise is the same in every run";
}

TEST(Synth, AuthoringFaultsAreReportedWithTheField) {
    MemoryLogSink log;
    int errors = 0;
    // One fault per layer: an unknown wave, a zero duration, and a frequency list of three. Only
    // the second costs its layer, so two remain.
    SynthPatch p = Parse(R"({"name": "x", "layers": [{"wave": "organ", "duration": 0.1}, {"duration": 0},
                                                     {"freq": [1, 2, 3], "duration": 0.1}]})",
                         &errors);
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(p.layers.size(), 2u) << "the layer without a length is left out";
    Json empty;
    ASSERT_TRUE(ParseJson(R"({"layers": []})", empty));
    JsonReader reader("Sounds.json");
    SynthPatch none;
    EXPECT_FALSE(ReadSynthPatch(empty, reader, none)) << "no name, no layers: no clip";
}

TEST(Wav, WrittenFilesReadBackSampleForSample) {
    // The process id keeps test runs going on at the same time from writing the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ricochet_wav_" + std::to_string(::getpid()) + ".wav")).string();
    {
        WavFileSink wav;
        ASSERT_TRUE(wav.Open(path, 48000, 2));
        std::vector<float> frames;
        // Interleaved stereo: even samples ramp up on the left, odd ones hold -2 on the right,
        // outside the -1 to 1 range. The 3000 samples make 1500 frames, which is the count Write
        // takes.
        for (int i = 0; i < 3000; ++i) frames.push_back(i % 2 ? -2.0f : float(i) / 3000.0f);
        wav.Write(frames.data(), 1500);
        ASSERT_TRUE(wav.Close());
    }
    WavData data;
    ASSERT_TRUE(ReadWav(path, data));
    EXPECT_EQ(data.sampleRate, 48000);
    EXPECT_EQ(data.channels, 2);
    ASSERT_EQ(data.samples.size(), 3000u);
    EXPECT_EQ(data.samples[1], -32767) << "out of range is clamped";
    // Sample 1500 is a left one, 1500 / 3000 = 0.5, so this also checks scaling and rounding to 16
    // bits.
    EXPECT_EQ(data.samples[1500], std::lrint(0.5f * 32767));
    std::filesystem::remove(path);
    WavFileSink bad;
    EXPECT_FALSE(bad.Open("/nonexistent-dir/x.wav", 48000, 2));
}

// Counts into the test's own variable, because the backend itself is handed over to Haptics. That
// variable must outlive the backend.
class CountingHaptics : public HapticsBackend {
public:
    explicit CountingHaptics(int& n) : count(n) {}
    void Pulse(float, int) override { ++count; }
    const char* Name() const override { return "counting"; }
    int& count;
};

TEST(Haptics, PulsesAreRateLimitedExceptImportantOnesAndOffMeansOff) {
    MemoryTraceSink trace;
    int sent = 0;
    Haptics haptics;
    EXPECT_EQ(Haptics::Current(), &haptics);
    haptics.SetBackend(std::make_unique<CountingHaptics>(sent));
    struct Case {
        double at;
        bool important;
        bool sent;
    };
    // The important pulse at 0.2 passes although the one at 0 is recent. At 0.4 an ordinary one is
    // refused, 0.2 s after the important one; at 0.51, 0.31 s after it, one passes.
    const Case cases[] = {
        {0, false, true}, {0.1, false, false}, {0.2, true, true}, {0.4, false, false}, {0.51, false, true}};
    for (const Case& c : cases) EXPECT_EQ(haptics.Pulse(0.5f, 20, c.at, c.important), c.sent) << "at " << c.at;
    EXPECT_EQ(sent, 3);
    // Five calls leave three lines: refused pulses are not traced.
    ASSERT_EQ(trace.lines.size(), 3u);
    EXPECT_NE(trace.lines[0].find("\"ev\":\"vibrate\""), std::string::npos);
    EXPECT_NE(trace.lines[0].find("\"ms\":20"), std::string::npos);
    haptics.SetEnabled(false);
    // Important and long after the last pulse, so only the switch can be what refuses it.
    EXPECT_FALSE(haptics.Pulse(1, 100, 10, true));
    EXPECT_EQ(sent, 3);
}

}  // namespace
