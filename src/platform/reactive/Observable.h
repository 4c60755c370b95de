#pragma once
// Frame-driven reactive helpers: a per-frame stream, one-shot timers and next-frame actions.
// ReactiveModule drives them; the library adds it to the current Engine on first use.
//
//   auto tick = Observable::EveryUpdate(this, [this](const FrameTime& f) { Step(f.deltaTime); });
//   Observable::Timer(0.5f, [this] { Fire(); }, this);
//   Observable::NextFrame([this] { Build(); }, this);
//
// * Each runs once per frame after the components' Update (before routines and LateUpdate).
// * Something started during a frame first runs in the next frame: a per-frame stream sees
//   the next frame's delta first, a timer counts from the next frame, a next-frame action runs
//   in the next frame. Next-frame actions run first in, first out.
// * Every call returns a handle; Dispose cancels. With an `owner` component the subscription
//   also ends when the owner is destroyed, from the moment its scene object's destruction is
//   requested (not when it is merely disabled).
// Running them allocates nothing once warmed up.
#include <functional>

#include "platform/core/Engine.h"
#include "platform/reactive/Disposable.h"

class Component;

struct FrameTime {
    float deltaTime = 0;          // scaled by the time scale
    float unscaledDeltaTime = 0;  // real time
};

namespace Observable {

DisposablePtr EveryUpdate(Component* owner, std::function<void(const FrameTime&)> onFrame);
inline DisposablePtr EveryUpdate(std::function<void(const FrameTime&)> onFrame) {
    return EveryUpdate(nullptr, std::move(onFrame));
}
// Calls `action` once after `seconds` (scaled time, or real time when `ignoreTimeScale`).
DisposablePtr Timer(float seconds, std::function<void()> action, Component* owner = nullptr,
                    bool ignoreTimeScale = false);
// Calls `action` in the next frame.
DisposablePtr NextFrame(std::function<void()> action, Component* owner = nullptr);

// Number of live per-frame subscriptions, timers and pending actions (for tests and tools).
int PendingCount();

}  // namespace Observable

// Disposes `handle` when `owner` is destroyed.
void AddTo(const DisposablePtr& handle, Component* owner);

class ReactiveModule : public EngineModule {
public:
    void OnAfterUpdate() override;
};
