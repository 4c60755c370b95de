#pragma once
// The OpenGL ES 3.0 backend (the same API as WebGL2 and phones). Needs a current context (a
// GlWindow). The screen's picture is drawn into a multisampled target of the drawable's size,
// resolved, then copied to the window when it presents; ReadPixels reads the resolved picture.
// With DrawStraightToWindow, a frame drawn with one sample per pixel goes into the window's
// own framebuffer instead (it needs a depth buffer): no target and no copy.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderBackend.h"

class GlRenderBackend : public RenderBackend {
public:
    // `presentToWindow` false: offscreen, the window's own framebuffer is never touched.
    GlRenderBackend(int drawableWidth, int drawableHeight, bool presentToWindow);
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    // False when the programs the first frame needs did not compile (the reason is logged).
    bool Valid() const;
    // True on a CPU rasteriser (Mesa's llvmpipe or softpipe, SwiftShader).
    bool SoftwareRasterizer() const;
    // Caps the multisampling of the screen and of offscreen targets (1: none), whatever the
    // render settings or a RenderTexture ask for.
    void LimitSamples(int samples);
    // Lets frames with one sample per pixel draw into the window's framebuffer, which must
    // have a depth buffer (GlWindowConfig::depth); only with `presentToWindow`. ReadPixels then
    // reads the window's back buffer, so read before the swap.
    void DrawStraightToWindow(bool allow);
    // True when the last frame went straight into the window.
    bool DrawsStraightToWindow() const;
    // Links the programs that are otherwise linked on first use; false when one does not link
    // (the reason is logged).
    bool PrepareAllPrograms();
    // Sends the scene's programs (lit and effects) to be compiled and linked without asking
    // about them. In a browser only a question waits (for the GPU process to finish them and
    // all that was sent before), so a caller chooses the frame that waits: the one that calls
    // PrepareScenePrograms, or else the programs' first use.
    void StartScenePrograms();
    // Finishes the scene's programs (links them first when they were not started); false when
    // one does not link (logged).
    bool PrepareScenePrograms();
    const char* Name() const override { return "gl"; }
    int DrawableWidth() const override { return width_; }
    int DrawableHeight() const override { return height_; }
    void SetDrawableSize(int width, int height);
    void Render(const RenderFrame& frame, FrameStats& stats) override;
    // Copies the picture to the window's framebuffer; the caller swaps the window.
    void Present() override;
    bool ReadPixels(Bitmap& out) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int width_, height_;
    bool present_;
};
