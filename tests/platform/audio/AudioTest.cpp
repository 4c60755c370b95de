// The sound service on the null backend: which voice a start gets, the per-clip rules, what the
// mix does with gain, pan and pitch, the limiter, the switches, and the mix allocating nothing.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Json.h"
#include "platform/audio/Audio.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/audio/sdl/SdlAudioBackend.h"
#include "platform/core/Memory.h"
#include "platform/core/Trace.h"

namespace {

class MemorySink : public AudioSink {
public:
    void Write(const float* frames, int count) override { samples.insert(samples.end(), frames, frames + 2 * count); }
    float Left(size_t frame) const { return samples[2 * frame]; }
    float Right(size_t frame) const { return samples[2 * frame + 1]; }
    size_t Frames() const { return samples.size() / 2; }
    float Peak() const {
        float p = 0;
        for (float s : samples) p = std::fmax(p, std::fabs(s));
        return p;
    }
    std::vector<float> samples;
};

AudioClip Constant(const std::string& name, float value, float seconds, int maxVoices = 24, float minGap = 0) {
    AudioClip c;
    c.name = name;
    c.samples.assign(static_cast<size_t>(seconds * AudioFormat::SampleRate), value);
    c.maxVoices = maxVoices;
    c.minGap = minGap;
    return c;
}

struct Fixture {
    explicit Fixture(bool traced = true) {
        if (!traced) trace.reset();
        audio.SetBackend(std::make_unique<NullAudioBackend>(audio.Mixer(), &sink));
    }
    // The voice of the last `sound` event.
    int LastVoice() const {
        const std::string& line = trace->lines.back();
        size_t at = line.find("\"voice\":");
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
    }
    std::unique_ptr<MemoryTraceSink> trace = std::make_unique<MemoryTraceSink>();
    MemorySink sink;
    Audio audio;
};

TEST(Audio, ABusyTableStealsTheQuietestVoiceAndAmongEqualsTheOldest) {
    Fixture f;
    ClipId tone = f.audio.AddClip(Constant("tone", 0.01f, 2, 32));  // a limit above the table's
    for (int i = 0; i < AudioMixer::MaxVoices; ++i) {
        ASSERT_TRUE(f.audio.Play(tone, {.gain = i == 7 ? 0.1f : 1.0f}));
        EXPECT_EQ(f.LastVoice(), i);
        f.audio.Advance(0.01);
    }
    EXPECT_EQ(f.audio.PlayingVoices(), AudioMixer::MaxVoices);
    ASSERT_TRUE(f.audio.Play(tone));
    EXPECT_EQ(f.LastVoice(), 7) << "the quiet voice goes first";
    ASSERT_TRUE(f.audio.Play(tone));
    EXPECT_EQ(f.LastVoice(), 0) << "then the loud one nearest its end: the oldest";
    EXPECT_EQ(f.audio.PlayingVoices(), AudioMixer::MaxVoices);
    f.audio.Advance(0.05);
    EXPECT_EQ(f.audio.Mixer().ActiveVoices(), AudioMixer::MaxVoices) << "the mixer plays what the table says";
    // Once they have all ended the table is free again, from the first voice.
    f.audio.Advance(2.5);
    EXPECT_EQ(f.audio.PlayingVoices(), 0);
    EXPECT_EQ(f.audio.Mixer().ActiveVoices(), 0);
    ASSERT_TRUE(f.audio.Play(tone));
    EXPECT_EQ(f.LastVoice(), 0);
}

TEST(Audio, AClipKeepsToItsOwnVoiceLimitAndMinimumGap) {
    Fixture f;
    ClipId rattle = f.audio.AddClip(Constant("rattle", 0.01f, 1, 3));
    ClipId tick = f.audio.AddClip(Constant("tick", 0.01f, 1, 8, 0.05f));
    // Sixty balls hit a wall in one frame: every start is heard, on three voices at most.
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(f.audio.Play(rattle));
    EXPECT_EQ(f.audio.PlayingVoices(rattle), 3);
    EXPECT_EQ(f.audio.PlayingVoices(), 3) << "the other voices are left to other clips";

    // A start within the gap waits for its end, when that is at most one gap away.
    struct Case {
        double advance;
        bool started;
        double delay;
    };
    const Case cases[] = {{0, true, 0}, {0.02, true, 0.03}, {0, false, 0}, {0.04, true, 0.04}, {0.14, true, 0}};
    for (const Case& c : cases) {
        f.audio.Advance(c.advance);
        size_t lines = f.trace->lines.size();
        EXPECT_EQ(f.audio.Play(tick), c.started) << "at " << f.audio.Clock();
        if (!c.started) continue;
        ASSERT_EQ(f.trace->lines.size(), lines + 1);
        Json e;
        ASSERT_TRUE(ParseJson(f.trace->lines.back(), e));
        EXPECT_NEAR(e["delay"].get<double>(), c.delay, 1e-9) << "at " << f.audio.Clock();
    }
    EXPECT_EQ(f.audio.PlayingVoices(tick), 4);
}

TEST(Audio, AWaitingStartBeginsOnItsSample) {
    Fixture f;
    ClipId tick = f.audio.AddClip(Constant("tick", 0.25f, 1, 8, 0.05f));
    f.audio.Play(tick);
    f.audio.Advance(0.02);
    f.audio.Play(tick);  // waits until 0.05 s
    f.audio.Advance(0.1);
    const size_t due = static_cast<size_t>(0.05 * AudioFormat::SampleRate);
    EXPECT_NEAR(f.sink.Left(due - 1), 0.25f * 0.70711f, 1e-4f);
    EXPECT_NEAR(f.sink.Left(due), 2 * 0.25f * 0.70711f, 1e-4f);
}

TEST(Audio, GainPanAndPitchShapeTheMix) {
    struct Case {
        float gain, pan, pitch;
        float left, right;  // expected levels of a 0.5 clip
        float seconds;      // how long it sounds
    };
    const Case cases[] = {
        {1, 0, 1, 0.5f * 0.70711f, 0.5f * 0.70711f, 0.2f},
        {0.5f, -1, 1, 0.25f, 0, 0.2f},
        {1, 1, 2, 0, 0.5f, 0.1f},
        {1, 0.5f, 0.5f, 0.5f * 0.38268f, 0.5f * 0.92388f, 0.4f},
    };
    for (const Case& c : cases) {
        Fixture f;
        ClipId clip = f.audio.AddClip(Constant("c", 0.5f, 0.2f));
        ASSERT_TRUE(f.audio.Play(clip, {.gain = c.gain, .pan = c.pan, .pitch = c.pitch}));
        f.audio.Advance(0.6);
        size_t last = 0;
        for (size_t i = 0; i < f.sink.Frames(); ++i)
            if (f.sink.Left(i) != 0 || f.sink.Right(i) != 0) last = i;
        const size_t middle = static_cast<size_t>(c.seconds * 0.5f * AudioFormat::SampleRate);
        EXPECT_NEAR(f.sink.Left(middle), c.left, 1e-3f) << "pan " << c.pan;
        EXPECT_NEAR(f.sink.Right(middle), c.right, 1e-3f) << "pan " << c.pan;
        EXPECT_NEAR(double(last + 1) / AudioFormat::SampleRate, c.seconds, 0.002) << "pitch " << c.pitch;
    }
}

TEST(Audio, TheLimiterNeverPassesTheCeilingAndRecovers) {
    Fixture f;
    AudioClip square;
    square.name = "square";
    for (int i = 0; i < AudioFormat::SampleRate / 2; ++i) square.samples.push_back((i / 40) % 2 ? 1.0f : -1.0f);
    ClipId loud = f.audio.AddClip(square);
    ClipId quiet = f.audio.AddClip(Constant("quiet", 0.1f, 0.5f));
    for (int i = 0; i < AudioMixer::MaxVoices; ++i) f.audio.Play(loud, {.gain = 1, .pan = i % 2 ? 1.0f : -1.0f});
    f.audio.Advance(0.6);
    EXPECT_LE(f.sink.Peak(), AudioMixer::Ceiling);
    EXPECT_GT(f.sink.Peak(), 0.8f) << "limited, not silenced";
    // Half a second later a quiet sound passes at its own level again.
    f.audio.Play(quiet);
    f.audio.Advance(0.4);
    EXPECT_NEAR(f.sink.Left(f.sink.Frames() - 100), 0.1f * 0.70711f, 2e-3f);
}

TEST(Audio, SwitchingOffSilencesAndLosingFocusPausesWhereItWas) {
    Fixture f;
    ClipId clip = f.audio.AddClip(Constant("c", 0.5f, 0.3f));
    ASSERT_TRUE(f.audio.Play(clip));
    f.audio.Advance(0.1);
    f.audio.SetFocused(false);
    f.audio.Advance(0.5);  // the device keeps asking; the voices stand still
    const size_t lost = static_cast<size_t>(0.1 * AudioFormat::SampleRate);
    EXPECT_GT(f.sink.Left(lost + 10), 0.0f) << "a glide down, not a cut";
    EXPECT_EQ(f.sink.Left(lost + 2000), 0.0f) << "silent within 42 ms";
    f.audio.SetFocused(true);
    f.audio.Advance(0.1);
    EXPECT_NEAR(f.sink.Left(f.sink.Frames() - 100), 0.5f * 0.70711f, 1e-3f) << "the sound goes on after focus returns";

    f.audio.SetEnabled(false);
    EXPECT_FALSE(f.audio.Play(clip));
    f.audio.SetEnabled(true);
    f.audio.SetForcedMute(true);
    EXPECT_FALSE(f.audio.Play(clip)) << "--mute wins over the switch";
    f.audio.Advance(0.5);
    EXPECT_EQ(f.sink.samples.back(), 0.0f);
}

// Without a sink nobody hears the mix, and the mixer only moves its voices on: they must end,
// wait, steal and pause exactly as when they are mixed.
TEST(Audio, UnheardVoicesEndAndWaitAsMixedOnes) {
    Fixture heard(false);
    Audio unheard;
    unheard.SetBackend(std::make_unique<NullAudioBackend>(unheard.Mixer()));
    Audio* both[] = {&heard.audio, &unheard};
    ClipId clips[2][3];
    for (int i = 0; i < 2; ++i) {
        clips[i][0] = both[i]->AddClip(Constant("short", 0.1f, 0.013f));
        clips[i][1] = both[i]->AddClip(Constant("gap", 0.1f, 0.2f, 4, 0.03f));
        clips[i][2] = both[i]->AddClip(Constant("long", 0.1f, 0.7f, 3));
    }
    for (int step = 0; step < 300; ++step) {
        for (int i = 0; i < 2; ++i) {
            Audio& a = *both[i];
            if (step % 3 == 0) a.Play(clips[i][0], {.gain = 1, .pan = 0, .pitch = 0.6f + 0.01f * (step % 50)});
            if (step % 4 == 1) a.Play(clips[i][1]);  // some wait for their gap
            if (step % 7 == 2) a.Play(clips[i][2], {.gain = 0.5f, .pan = 0.3f, .pitch = 1.7f});
            if (step == 120) a.SetFocused(false);  // paused: the voices stand still
            if (step == 160) a.SetFocused(true);
            a.Advance(0.0071 + 0.001 * (step % 5));  // frames of any length
        }
        ASSERT_EQ(heard.audio.Mixer().ActiveVoices(), unheard.Mixer().ActiveVoices()) << "step " << step;
        ASSERT_EQ(heard.audio.Mixer().FramesMixed(), unheard.Mixer().FramesMixed());
    }
}

TEST(Audio, MixingAllocatesNothing) {
    Fixture f(false);  // the test's trace keeps its lines on the heap; a file's does not
    AudioMixer& mixer = f.audio.Mixer();
    ClipId clip = f.audio.AddClip(Constant("c", 0.01f, 20));
    std::vector<float> out(2 * 4096);
    for (int i = 0; i < AudioMixer::MaxVoices; ++i)
        f.audio.Play(clip, {.gain = 1, .pan = 0, .pitch = 0.5f + 0.05f * i});
    const long long before = Memory::AllocationCount();
    for (int i = 0; i < 200; ++i) {
        mixer.Mix(out.data(), 480 + (i % 7) * 300);  // device buffers of any length
        if (i % 10 == 0) f.audio.Play(clip);         // and new starts, stealing as they come
    }
    EXPECT_EQ(Memory::AllocationCount() - before, 0);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::MaxVoices);
}

TEST(Audio, TheSdlDeviceBackendRunsTheMixerFromItsCallback) {
    // SDL's dummy driver stands in for a sound card: it calls back on its own thread.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio audio;
    ClipId clip = audio.AddClip(Constant("c", 0.5f, 1));
    ASSERT_TRUE(UseSoundDevice(audio));
    EXPECT_STREQ(audio.Backend()->Name(), "sdl");
    EXPECT_FALSE(audio.Backend()->MixesOnMainThread());
    EXPECT_TRUE(audio.Play(clip));
    // Waits (not timed: the limit only stops a hung device) for the first buffers.
    for (int i = 0; i < 500 && audio.Mixer().FramesMixed() < 2048; ++i) SDL_Delay(10);
    EXPECT_GE(audio.Mixer().FramesMixed(), 2048u);
    audio.SetBackend(nullptr);  // closes the device; the null backend takes over
    EXPECT_STREQ(audio.Backend()->Name(), "null");
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
