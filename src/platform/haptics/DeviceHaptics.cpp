// The platform's rumble backends. Under emscripten: navigator.vibrate (phones' browsers; a
// desktop browser ignores it). Elsewhere: SDL2, a game controller's rumble first, then the
// first haptic device with rumble.
#include <SDL2/SDL.h>

#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
EM_JS(void, rc_navigator_vibrate, (int ms), {
    if (typeof navigator !== "undefined" && navigator.vibrate) navigator.vibrate(ms);
});
// clang-format on

namespace {
// The browser backend. It keeps no state and opens no device, so there is nothing to release and
// OpenDeviceHaptics cannot fall back to the null backend here.
class WebHapticsBackend : public HapticsBackend {
public:
    // The strength is dropped because navigator.vibrate is given only a duration.
    void Pulse(float, int milliseconds) override { rc_navigator_vibrate(milliseconds); }
    const char* Name() const override { return "navigator.vibrate"; }
};
}  // namespace

std::unique_ptr<HapticsBackend> OpenDeviceHaptics() { return std::make_unique<WebHapticsBackend>(); }

#else

namespace {
// Holds at most one open device: Open() looks for a haptic device only after finding no controller
// with rumble.
class SdlHapticsBackend : public HapticsBackend {
public:
    // Devices are closed before their subsystems quit. inited_ keeps the quit paired with a
    // successful init.
    ~SdlHapticsBackend() override {
        if (controller_) SDL_GameControllerClose(controller_);
        if (haptic_) SDL_HapticClose(haptic_);
        if (inited_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    }
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) return false;
        // Set before the device search, so the destructor also undoes the init when no device is
        // found.
        inited_ = true;
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            // A controller without rumble is closed again at once, and the search goes on.
            if (c && SDL_GameControllerHasRumble(c))
                controller_ = c;
            else if (c)
                SDL_GameControllerClose(c);
        }
        if (controller_) return true;
        for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            // SDL needs SDL_HapticRumbleInit to succeed before SDL_HapticRumblePlay can be used.
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
                haptic_ = h;
            else if (h)
                SDL_HapticClose(h);
        }
        return haptic_ != nullptr;
    }
    void Pulse(float strength, int milliseconds) override {
        // Expects strength in 0..1, as Haptics::Pulse ensures: 0.5 becomes 32767 and 1 becomes
        // 65535. Both motors get the same level.
        const Uint16 level = static_cast<Uint16>(strength * 65535.0f);
        if (controller_)
            SDL_GameControllerRumble(controller_, level, level, static_cast<Uint32>(milliseconds));
        else if (haptic_)
            SDL_HapticRumblePlay(haptic_, strength, static_cast<Uint32>(milliseconds));
    }
    const char* Name() const override { return controller_ ? "sdl-controller" : "sdl-haptic"; }

private:
    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    bool inited_ = false;
};
}  // namespace

std::unique_ptr<HapticsBackend> OpenDeviceHaptics() {
    auto sdl = std::make_unique<SdlHapticsBackend>();
    // On failure sdl is destroyed on leaving, which quits the subsystems if they were started.
    if (sdl->Open()) return sdl;
    Log::Info("No vibration: no rumble device");
    return std::make_unique<NullHapticsBackend>();
}

#endif
