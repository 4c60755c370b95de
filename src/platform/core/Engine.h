#pragma once
// The frame loop. One Engine runs one scene:
//
//   input -> fixed steps (FixedUpdate, physics, contacts) -> Update (tweens first, then the
//   rest) -> routines -> LateUpdate -> render -> end-of-frame destruction
//
// Modules (physics, tweens, UI input, the renderer...) plug into the phases. Headless runs use
// a virtual clock: every Step advances exactly one frame of simulated time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void OnInput() {}
    virtual void OnBeforeFixedUpdate() {}
    virtual void OnAfterFixedUpdate() {}  // the physics step and its contact callbacks
    virtual void OnBeforeUpdate() {}
    virtual void OnAfterUpdate() {}
    virtual void OnAfterLateUpdate() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
};

struct EngineConfig {
    float frameRate = 60;  // frames per second of the virtual clock
    int maxFixedStepsPerFrame = 8;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Scene& GetScene() { return *scene_; }
    const EngineConfig& Config() const { return config_; }

    // Modules are called in registration order within each phase; the caller keeps them alive.
    void AddModule(EngineModule* module);
    void RemoveModule(EngineModule* module);
    template <class T>
    T* FindModule() const {
        for (EngineModule* m : modules_)
            if (T* t = dynamic_cast<T*>(m)) return t;
        return nullptr;
    }

    // One frame of `unscaledDelta` seconds.
    void Step(float unscaledDelta);
    // One frame of the virtual clock.
    void Step() { Step(1.0f / config_.frameRate); }
    void RunFrames(int frames);
    void RunSeconds(double seconds);
    // Runs frames until the predicate holds or `maxSeconds` of simulated time pass.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);

    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    void SendPause(bool paused) { scene_->BroadcastApplicationPause(paused); }
    void SendFocus(bool focused) { scene_->BroadcastApplicationFocus(focused); }
    void SendQuit() { scene_->BroadcastApplicationQuit(); }

private:
    EngineConfig config_;
    std::unique_ptr<Scene> scene_;
    std::vector<EngineModule*> modules_;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
};
