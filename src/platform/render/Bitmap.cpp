/*
 * Flips, saves, loads and compares images held in memory as packed rows of four bytes per pixel.
 */
#include "platform/render/Bitmap.h"

#include <algorithm>
#include <cstdlib>

#include <stb_image.h>
#include <stb_image_write.h>

// Swaps each row of the upper half with its mirror. With height 5, rows 0 and 1 trade with 4 and
// 3, and row 2 stays.
void Bitmap::FlipRows() {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + y * stride, pixels.begin() + (y + 1) * stride,
                         pixels.begin() + (height - 1 - y) * stride);
}

bool Bitmap::WritePng(const std::string& path) const {
    // The encoder trusts the given dimensions, so a pixel buffer too short for them is refused
    // here.
    if (Empty() || pixels.size() < static_cast<size_t>(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

bool Bitmap::ReadPng(const std::string& path, Bitmap& out) {
    int w = 0, h = 0, n = 0;
    // The final 4 forces four channels whatever the file stores. On failure `out` is left
    // untouched.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

ImageDifference CompareImages(const Bitmap& a, const Bitmap& b, int threshold) {
    ImageDifference d;
    // An empty image counts as a mismatch, which also keeps the divisions below away from zero
    // pixels.
    d.sameSize = a.width == b.width && a.height == b.height && !a.Empty();
    if (!d.sameSize) return d;
    const size_t n = static_cast<size_t>(a.width) * a.height;
    uint64_t sum = 0, differing = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            int delta = std::abs(int(a.pixels[i * 4 + c]) - int(b.pixels[i * 4 + c]));
            sum += delta;
            worst = std::max(worst, delta);
        }
        d.maxChannelDelta = std::max(d.maxChannelDelta, worst);
        // Counts pixels, not channels, and strictly above the threshold: deltas 0, 0, 3, 0 count
        // once at threshold 2 and not at 3, while adding 3 to `sum` either way.
        if (worst > threshold) ++differing;
    }
    d.meanChannelDelta = double(sum) / double(n * 4);
    d.differingFraction = double(differing) / double(n);
    return d;
}
