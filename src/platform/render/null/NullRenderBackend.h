#pragma once
// The headless backend: draws nothing, reports the draw calls and triangles the GL backend
// would make for the same frame.
#include "platform/render/RenderBackend.h"

class NullRenderBackend : public RenderBackend {
public:
    NullRenderBackend(int width = 720, int height = 1280) : width_(width), height_(height) {}
    const char* Name() const override { return "null"; }
    int DrawableWidth() const override { return width_; }
    int DrawableHeight() const override { return height_; }
    void Render(const RenderFrame& frame, FrameStats& stats) override { stats = frame.CountStats(); }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

private:
    int width_, height_;
};
