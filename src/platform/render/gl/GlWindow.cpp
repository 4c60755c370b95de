#include "platform/render/gl/GlWindow.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "platform/core/Memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Under AddressSanitizer the GL driver's libraries stay loaded until the process exits, so that
// LeakSanitizer can name them in its report and the asan preset's suppressions
// (tools/lsan/gl-driver.supp) pass over what the driver keeps. Unloaded at exit, their frames
// are unknown and could only be passed over together with the game's own leaks.
void KeepGlDriverLoaded() {
    static const char* const kDriver[] = {"_dri.so",  "libgallium", "libLLVM",   "libEGL_mesa",   "libGLX_mesa",
                                          "libglapi", "libdrm",     "libGLESv2", "libGLdispatch", "libEGL.so"};
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            for (const char* part : kDriver)
                if (std::strstr(name, part)) {
                    static_cast<std::vector<std::string>*>(out)->push_back(name);
                    break;
                }
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
}  // namespace
#endif

// Undoes Create in reverse: the context before its window, the window before the video subsystem.
// The tests let a half-finished Create be undone too.
GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlWindow::Create(const GlWindowConfig& config, std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Without a depth buffer the scene renders into a target of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SDL_GL_SetSwapInterval(config.vsync && config.visible ? 1 : 0);
#if defined(__SANITIZE_ADDRESS__)
    KeepGlDriverLoaded();
#endif
    return true;
}

// Gives 0 by 0 while there is no window.
void GlWindow::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlWindow::Swap() {
    Memory::UncountedScope driver;  // the driver's heap use is not the game's
    if (window_) SDL_GL_SwapWindow(window_);
}

void GlWindow::Finish() {
    if (context_) glFinish();
}

std::string GlWindow::Driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}
