#pragma once
// The headless backend: draws nothing, reports the draw calls and triangles the GL backend
// would make for the same frame. It needs no geometry: the frame builder counts the
// world-batched triangles without writing their vertices.
#include "platform/render/RenderBackend.h"

class NullRenderBackend : public RenderBackend {
public:
    NullRenderBackend(int width = 720, int height = 1280) : width_(width), height_(height) {}
    const char* Name() const override { return "null"; }
    int DrawableWidth() const override { return width_; }
    int DrawableHeight() const override { return height_; }
    void Render(const RenderFrame& frame, FrameStats& stats) override { stats = frame.CountStats(); }
    bool NeedsGeometry() const override { return keepGeometry; }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    // On: frames carry every vertex as for the GL backend (for looking at the geometry).
    bool keepGeometry = false;

private:
    int width_, height_;
};
