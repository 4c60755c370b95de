// What sound costs.
//   BM_Mix24Voices       one second of a full voice table mixed at 48 kHz in 512-frame device
//                        buffers (every voice resampled at its own pitch, panned, limited);
//                        core_percent = the share of one core that takes (goal: <= 2)
//   BM_SynthesizeClips   every clip of content/settings/Sounds.json made at start-up;
//                        ms = milliseconds for all of them (goal: <= 30)
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/audio/Audio.h"
#include "sound/SoundSettings.h"

namespace {

void BM_Mix24Voices(benchmark::State& state) {
    Audio audio;
    // The game's own clips, each voice on a clip longer than the second mixed (its end
    // looped in by restarting), so the table stays full.
    SoundSettings settings = SoundSettings::Load();
    std::vector<ClipId> clips;
    for (const SynthPatch& p : settings.clips)
        for (AudioClip& c : SynthesizeClips(p)) {
            c.maxVoices = AudioMixer::MaxVoices;
            c.minGap = 0;
            clips.push_back(audio.AddClip(std::move(c)));
        }
    if (clips.empty()) {
        state.SkipWithError("no clips in Sounds.json");
        return;
    }
    double seconds = 0;
    int64_t blocks = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (int b = 0; b < AudioFormat::SampleRate / 512; ++b) {
            // Restarts keep every voice busy, as a burst against the walls would.
            while (audio.PlayingVoices() < AudioMixer::MaxVoices) {
                ClipId c = clips[static_cast<size_t>(blocks + audio.PlayingVoices()) % clips.size()];
                audio.Play(c, {.gain = 0.5f, .pan = 0.3f, .pitch = 0.8f + 0.02f * float(audio.PlayingVoices())});
            }
            // The null backend mixes exactly the frames of the time advanced, as a device's
            // 512-frame callback would.
            audio.Advance(512.0 / AudioFormat::SampleRate);
            ++blocks;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["core_percent"] =
        100.0 * seconds /
        (double(state.iterations()) * (AudioFormat::SampleRate / 512) * 512.0 / AudioFormat::SampleRate);
    state.counters["voices"] = audio.Mixer().ActiveVoices();
}
BENCHMARK(BM_Mix24Voices)->Unit(benchmark::kMillisecond);

void BM_SynthesizeClips(benchmark::State& state) {
    SoundSettings settings = SoundSettings::Load();
    size_t samples = 0;
    double ms = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        samples = 0;
        for (const SynthPatch& p : settings.clips)
            for (const AudioClip& c : SynthesizeClips(p)) samples += c.samples.size();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["ms"] = ms / double(state.iterations());
    state.counters["clips_seconds"] = double(samples) / AudioFormat::SampleRate;
}
BENCHMARK(BM_SynthesizeClips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
