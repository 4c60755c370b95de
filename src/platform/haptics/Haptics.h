#pragma once
// Short vibration pulses, behind one of three backends: none (headless runs, tests, desktops
// without a rumble device), SDL2 rumble (a game controller's motors or a haptic device) and,
// in the browser, navigator.vibrate. Pulses closer together than the minimum interval are
// dropped, so that a storm of breaks never buzzes the phone continuously; every pulse sent is
// written to the trace as a `vibrate` event.
#include <memory>

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    // strength 0..1, length in milliseconds.
    virtual void Pulse(float strength, int milliseconds) = 0;
    virtual const char* Name() const = 0;
};

class NullHapticsBackend : public HapticsBackend {
public:
    void Pulse(float, int) override {}
    const char* Name() const override { return "null"; }
};

class Haptics {
public:
    static constexpr double MinInterval = 0.3;  // seconds: at most about three pulses a second

    Haptics();
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    static Haptics* Current();

    void SetBackend(std::unique_ptr<HapticsBackend> backend);
    HapticsBackend* Backend() const { return backend_.get(); }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    // Sends a pulse at time `now` (seconds); false when off or too soon after the last one.
    // An important pulse (a win, a loss) is sent even right after another.
    bool Pulse(float strength, int milliseconds, double now, bool important = false);

private:
    std::unique_ptr<HapticsBackend> backend_;
    bool enabled_ = true;
    double last_ = -1e9;
    Haptics* previous_ = nullptr;
};

// The platform's own rumble: navigator.vibrate in the browser, otherwise SDL2's game
// controller or haptic rumble; the null backend when the machine has none (logged once).
std::unique_ptr<HapticsBackend> OpenDeviceHaptics();
