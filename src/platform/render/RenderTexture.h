#pragma once
// An offscreen colour target with an optional depth buffer and multisampling. Cameras render
// into it (Camera::targetTexture) and the UI shows it (a 2D command's renderTarget). The object
// is plain data; a GPU backend creates its framebuffers on first use and frees them with it.
#include <cstdint>
#include <memory>

#include "platform/scene/RenderTarget.h"

class RenderTexture : public RenderTarget {
public:
    RenderTexture(int width, int height, int msaaSamples = 4, bool depth = true);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int Samples() const { return samples_; }
    bool HasDepth() const { return depth_; }
    uint64_t Id() const { return id_; }
    // Resizing makes the backend rebuild its framebuffers.
    void Resize(int width, int height);
    uint32_t Version() const { return version_; }

    using ReleaseFn = void (*)(uint64_t id);
    static void SetReleaseHook(ReleaseFn fn);

private:
    int width_, height_, samples_;
    bool depth_;
    uint64_t id_;
    uint32_t version_ = 1;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;
