/*
 * Writes and reads 16-bit PCM WAV files. Open writes a 44-byte header with a data size of 0, Write
 * appends converted samples and counts their bytes, and Close goes back to write the header again
 * with the real sizes. A write failure is remembered in failed_ and reported by Close. ReadWav is
 * separate: it loads a whole file and walks its chunks.
 */
#include "platform/audio/WavFile.h"

#include <cmath>
#include <cstring>

namespace {
// WAV numbers are little-endian, so the low byte goes first: 48000 (0xBB80) is stored as 80 BB.
// Higher bits are dropped.
void Put16(unsigned char* p, uint32_t v) {
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
}
void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v & 0xffff);
    Put16(p + 2, v >> 16);
}
uint32_t Get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const unsigned char* p) { return Get16(p) | (Get16(p + 2) << 16); }

// The RIFF size counts everything after its own 8 bytes, hence 44 - 8 = 36 plus the data. 48000 Hz
// stereo gives 192000 bytes per second and 4 bytes per frame.
void Header(unsigned char* h, int sampleRate, int channels, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, channels);
    Put32(h + 24, sampleRate);
    Put32(h + 28, sampleRate * channels * 2);
    Put16(h + 32, channels * 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}
}  // namespace

bool WavFileSink::Open(const std::string& path, int sampleRate, int channels) {
    // Finishes any file still open, so that its header gets its sizes before the handle is
    // replaced.
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    channels_ = channels;
    dataBytes_ = 0;
    failed_ = false;
    sampleRate_ = sampleRate;
    unsigned char h[44];
    Header(h, sampleRate, channels, 0);
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    return !failed_;
}

// `count` is in frames, so the loop covers count * channels_ samples, converted in pieces that fit
// chunk_. Without an open file it does nothing.
void WavFileSink::Write(const float* frames, int count) {
    if (!file_) return;
    const int total = count * channels_;
    const int chunk = static_cast<int>(sizeof chunk_ / sizeof chunk_[0]);
    for (int done = 0; done < total;) {
        int n = total - done < chunk ? total - done : chunk;
        for (int i = 0; i < n; ++i) {
            float x = frames[done + i];
            // Clamping comes before the conversion, because a louder sample would not fit 16 bits.
            // The range is symmetric: 1 becomes 32767 and -1 becomes -32767.
            x = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
            chunk_[i] = static_cast<int16_t>(std::lrint(x * 32767.0f));
        }
        // Little-endian hosts only (x86, ARM, wasm): the samples go out as they are.
        if (std::fwrite(chunk_, sizeof(int16_t), static_cast<size_t>(n), file_) != static_cast<size_t>(n))
            failed_ = true;
        dataBytes_ += static_cast<uint32_t>(n) * 2;
        done += n;
    }
}

// Can be called repeatedly: once the file is closed it just returns the last outcome.
bool WavFileSink::Close() {
    if (!file_) return !failed_;
    unsigned char h[44];
    Header(h, sampleRate_, channels_, dataBytes_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
    // fclose flushes buffered data, so a write can still fail here.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

bool ReadWav(const std::string& path, WavData& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* c = bytes.data() + at;
        uint32_t size = Get32(c + 4);
        // A size that runs past the end of the file is cut to the bytes present, so a truncated
        // file still yields its samples.
        if (at + 8 + size > bytes.size()) size = static_cast<uint32_t>(bytes.size() - at - 8);
        if (std::memcmp(c, "fmt ", 4) == 0 && size >= 16) {
            // Only format tag 1 (PCM) with 16 bits per sample is accepted.
            if (Get16(c + 8) != 1 || Get16(c + 22) != 16) return false;
            out.channels = static_cast<int>(Get16(c + 10));
            out.sampleRate = static_cast<int>(Get32(c + 12));
            haveFormat = true;
        } else if (std::memcmp(c, "data", 4) == 0 && haveFormat) {
            // Whole samples only: an odd last byte is ignored.
            out.samples.resize(size / 2);
            std::memcpy(out.samples.data(), c + 8, out.samples.size() * 2);
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}
