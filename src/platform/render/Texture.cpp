#include "platform/render/Texture.h"

namespace {
uint64_t nextId = 1;
Texture::ReleaseFn releaseHook = nullptr;
}  // namespace

Texture::Texture(int width, int height, TextureFormat format)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), format_(format), id_(nextId++) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * BytesPerPixel(), 0);
}

Texture::~Texture() {
    if (gpuHandle != 0 && releaseHook) releaseHook(gpuHandle, gpuContext);
}

void Texture::SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t i = (static_cast<size_t>(y) * width_ + x) * BytesPerPixel();
    if (format_ == TextureFormat::R8) {
        pixels_[i] = r;
        return;
    }
    pixels_[i] = r;
    pixels_[i + 1] = g;
    pixels_[i + 2] = b;
    pixels_[i + 3] = a;
}

void Texture::SetReleaseHook(ReleaseFn fn) { releaseHook = fn; }

const std::shared_ptr<Texture>& Texture::White() {
    static std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(1, 1);
        t->SetPixel(0, 0, 255, 255, 255, 255);
        // Sampled like the tiled textures (one texel looks the same either way), so that a
        // software rasteriser compiles one shader variant for both instead of one each.
        t->repeat = true;
        return t;
    }();
    return white;
}
