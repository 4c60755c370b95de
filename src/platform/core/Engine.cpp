/*
 * Drives the scene and the registered modules through each frame in a fixed order of phases. Step
 * advances the clock first, catches up on fixed steps from an accumulator, then goes through
 * update, routines, late update, rendering and destruction. The Run methods repeat Step until
 * their own limit or a quit request ends them.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/StaticState.h"
#include "platform/time/Time.h"

namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine(EngineConfig config) : config_(config) {
    // Clock and class-wide state are reset before the scene is built, so they cannot wipe anything
    // its construction sets up.
    Time::Reset();
    StaticState::ResetAll();
    scene_ = std::make_unique<Scene>();
    currentEngine = this;
}

Engine::~Engine() {
    scene_.reset();
    // A later engine may have taken the slot, so only the registered one clears it.
    if (currentEngine == this) currentEngine = nullptr;
}

Engine* Engine::Current() { return currentEngine; }

void Engine::AddModule(EngineModule* module) { modules_.push_back(module); }

void Engine::RemoveModule(EngineModule* module) {
    modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
}

void Engine::Step(float unscaledDelta) {
    Time::BeginFrame(unscaledDelta);
    Scene& scene = *scene_;
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnInput();
    scene.RunStarts();

    // With frames of 1/60 s and a step of 0.02, the first frame runs no step; the second reaches
    // 0.0333, runs one and carries 0.0133 over.
    fixedAccumulator_ += Time::DeltaTime();
    const double step = Time::FixedDeltaTime();
    int steps = 0;
    // A small slack keeps 50 steps per simulated second exact despite rounding.
    while (step > 0 && fixedAccumulator_ + 1e-7 >= step && steps < config_.maxFixedStepsPerFrame) {
        Time::BeginFixedStep();
        for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnBeforeFixedUpdate();
        scene.FixedUpdate();
        for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnAfterFixedUpdate();
        Time::EndFixedStep();
        fixedAccumulator_ -= step;
        ++steps;
        scene.RunStarts();
    }
    // A backlog left at the cap is dropped: 1.0 s at a step of 0.02 and a cap of 8 leaves 0.84,
    // which would otherwise keep later frames at the cap too.
    if (steps == config_.maxFixedStepsPerFrame && fixedAccumulator_ > step) fixedAccumulator_ = 0;

    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnBeforeUpdate();
    scene.Update();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnAfterUpdate();
    scene.RunRoutines();
    scene.LateUpdate();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnAfterLateUpdate();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnRender();
    scene.FlushDestroyed();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnEndOfFrame();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Step();
}

void Engine::RunSeconds(double seconds) {
    // The small slack keeps rounding in the summed clock from costing an extra frame.
    double end = Time::UnscaledTime() + seconds - 1e-9;
    while (Time::UnscaledTime() < end && !quitRequested_) Step();
}

bool Engine::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    double end = Time::UnscaledTime() + maxSeconds;
    while (!done()) {
        // The predicate is tested before the limit, so success on the last frame still counts.
        if (Time::UnscaledTime() >= end || quitRequested_) return false;
        Step();
    }
    return true;
}
