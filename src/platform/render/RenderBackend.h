#pragma once
// What draws a RenderFrame: the null backend (headless: counts, draws nothing) or the GL ES 3.0
// backend. Backends never read the scene; FrameBuilder hands them everything.
#include "platform/render/Bitmap.h"
#include "platform/render/RenderFrame.h"

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    // Size of the screen's drawable in pixels.
    virtual int DrawableWidth() const = 0;
    virtual int DrawableHeight() const = 0;
    // Draws the frame and reports what it drew.
    virtual void Render(const RenderFrame& frame, FrameStats& stats) = 0;
    // False: the backend reads only the frame's batches and their counts, so the frame builder
    // leaves out the vertices it would write on the CPU (world-batched meshes).
    virtual bool NeedsGeometry() const { return true; }
    // Presents the frame (swaps the window's buffers); nothing offscreen.
    virtual void Present() {}
    // The last rendered frame of the screen, rows top to bottom; false when there is none.
    virtual bool ReadPixels(Bitmap& out) {
        (void)out;
        return false;
    }
};
