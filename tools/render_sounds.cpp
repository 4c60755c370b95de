// render_sounds: writes every clip of content/settings/Sounds.json as its own WAV file, for
// listening to and for looking at with sox (stat, spectrogram).
//
//   ./build/default/render_sounds [content dir] OUT_DIR
#include <cstdio>
#include <string>

#include "platform/assets/Content.h"
#include "platform/audio/WavFile.h"
#include "sound/SoundSettings.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_sounds [CONTENT_DIR] OUT_DIR\n");
        return 2;
    }
    if (argc > 2) Content::SetRoot(argv[1]);
    const std::string out = argv[argc - 1];
    SoundSettings settings = SoundSettings::Load();
    int written = 0;
    for (const SynthPatch& patch : settings.clips) {
        for (const AudioClip& clip : SynthesizeClips(patch)) {
            WavFileSink wav;
            const std::string path = out + "/" + clip.name + ".wav";
            if (!wav.Open(path, AudioFormat::SampleRate, 1)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            // At the clip's own level in the mix, so files compare as they will sound.
            for (float s : clip.samples) {
                float x = s * clip.gain;
                wav.Write(&x, 1);
            }
            wav.Close();
            std::printf("%-18s %6.3f s  voices %d  gap %.3f s  gain %.2f\n", clip.name.c_str(),
                        double(clip.samples.size()) / AudioFormat::SampleRate, clip.maxVoices, clip.minGap, clip.gain);
            ++written;
        }
    }
    return written > 0 ? 0 : 1;
}
