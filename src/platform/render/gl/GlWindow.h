#pragma once
// An SDL2 window with an OpenGL ES 3.0 context: visible and resizable for play, or hidden for
// offscreen rendering (with SDL_VIDEODRIVER=offscreen it needs no display at all).
#include <string>

struct SDL_Window;

struct GlWindowConfig {
    std::string title = "Ricochet";
    int width = 720;  // window size in screen units (the drawable may be larger on high-DPI)
    int height = 1280;
    bool visible = true;
    bool resizable = true;
    bool vsync = true;
    // A depth buffer in the window's own framebuffer, for drawing the scene straight into it.
    bool depth = false;
};

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // False with the reason in `error` when no window or no GL ES 3.0 context can be had.
    bool Create(const GlWindowConfig& config, std::string& error);
    bool Valid() const { return window_ != nullptr; }
    SDL_Window* Handle() const { return window_; }
    void DrawableSize(int& width, int& height) const;
    void Swap();
    // Waits until the GL has finished every command given so far.
    void Finish();
    // The SDL video driver in use ("x11", "wayland", "offscreen"...).
    std::string Driver() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
};
