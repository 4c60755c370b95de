#pragma once
// A 2D image the renderer can sample: RGBA8 or single-channel pixels on the CPU, uploaded by the
// backend on first use and again whenever Version() changes. Row 0 is the image's top row.
#include <cstdint>
#include <memory>
#include <vector>

enum class TextureFormat : uint8_t { RGBA8 = 0, R8 = 1 };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    int BytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    void SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    bool linearFilter = true;
    bool repeat = false;

    // A process-wide unique id (never reused), so backends can key caches safely.
    uint64_t Id() const { return id_; }
    uint32_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

    // The backend's handle for this texture, freed through the release hook on destruction.
    // `gpuContext` names the backend context that made it (a handle from another is stale).
    mutable uint32_t gpuHandle = 0;
    mutable uint32_t gpuVersion = 0;
    mutable uint32_t gpuContext = 0;
    using ReleaseFn = void (*)(uint32_t handle, uint32_t context);
    static void SetReleaseHook(ReleaseFn fn);

    // A shared 1x1 white texture.
    static const std::shared_ptr<Texture>& White();

private:
    int width_, height_;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
    uint64_t id_;
    uint32_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;
