#pragma once
// RGBA8 images on the CPU: screenshots, reference pictures for pixel tests. Row 0 is the top.
#include <cstdint>
#include <string>
#include <vector>

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, rows top to bottom

    bool Empty() const { return width <= 0 || height <= 0; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    // Swaps the row order (GL reads rows bottom to top).
    void FlipRows();

    bool WritePng(const std::string& path) const;
    static bool ReadPng(const std::string& path, Bitmap& out);
};

// How far two images of the same size are apart.
struct ImageDifference {
    bool sameSize = false;
    int maxChannelDelta = 0;       // largest difference of one channel, 0..255
    double meanChannelDelta = 0;   // mean absolute difference over every channel
    double differingFraction = 0;  // fraction of pixels with any channel off by more than `threshold`
};
ImageDifference CompareImages(const Bitmap& a, const Bitmap& b, int threshold = 16);
