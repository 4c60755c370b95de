#pragma once
// 16-bit PCM WAV files: a sink that streams the mix into one (the sizes are patched in when
// it is closed), and a reader for tests and tools.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

class WavFileSink : public AudioSink {
public:
    ~WavFileSink() override { Close(); }
    // False when the file cannot be written.
    bool Open(const std::string& path, int sampleRate, int channels);
    void Write(const float* frames, int count) override;
    // Writes the header's sizes and closes; false when a write failed.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    int channels_ = 2;
    int sampleRate_ = 48000;
    uint32_t dataBytes_ = 0;
    bool failed_ = false;
    int16_t chunk_[1024];
};

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Reads a 16-bit PCM WAV file; false when it is not one.
bool ReadWav(const std::string& path, WavData& out);
