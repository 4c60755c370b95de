/*
 * Opens a hidden GL window, draws the caller's scene on the caller's engine for a while and copies
 * the last picture out, returning false with a reason when a step fails.
 */
#include "OffscreenShot.h"

#include "platform/core/Engine.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderModule.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/GlWindow.h"

bool RenderOffscreen(Engine& engine, int width, int height, const std::function<void()>& build, double seconds,
                     const std::string& pngPath, OffscreenPixels& out, std::string& error) {
    GlWindow window;
    GlWindowConfig config;
    config.width = width;
    config.height = height;
    config.visible = false;
    config.resizable = false;
    if (!window.Create(config, error)) return false;
    GlRenderBackend backend(width, height, false);
    if (!backend.Valid()) {
        error = "the GL programs did not compile";
        return false;
    }
    // Must exist before the scene is built and run. Locals are destroyed in reverse order, so the
    // module and backend go before the window they draw with.
    RenderModule render(engine, backend);
    build();
    engine.RunSeconds(seconds);
    Bitmap shot;
    if (!render.ReadPixels(shot)) {
        error = "no picture to read";
        return false;
    }
    if (!pngPath.empty()) shot.WritePng(pngPath);
    out.width = shot.width;
    out.height = shot.height;
    out.rgba = shot.pixels;
    return true;
}
