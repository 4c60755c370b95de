/*
 * Rate-limits vibration pulses before they reach the backend, and links Haptics objects so that
 * the newest one is current and its destruction restores the one before.
 */
#include "platform/haptics/Haptics.h"

#include "platform/core/Trace.h"

namespace {
Haptics* current = nullptr;
}  // namespace

Haptics::Haptics() : backend_(std::make_unique<NullHapticsBackend>()), previous_(current) { current = this; }

Haptics::~Haptics() {
    if (current == this) current = previous_;
}

Haptics* Haptics::Current() { return current; }

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullHapticsBackend>();
}

bool Haptics::Pulse(float strength, int milliseconds, double now, bool important) {
    if (!enabled_ || milliseconds <= 0 || strength <= 0) return false;
    // The 1e-9 slack absorbs rounding: 1.2 - 0.9 gives 0.29999999999999993, which still counts as
    // 0.3.
    if (!important && now - last_ < MinInterval - 1e-9) return false;
    // Important pulses restart the interval too.
    last_ = now;
    strength = strength > 1 ? 1 : strength;
    backend_->Pulse(strength, milliseconds);
    if (Trace::Enabled())
        TraceEvent("vibrate").Field("strength", strength).Field("ms", milliseconds).Field("backend", backend_->Name());
    return true;
}
