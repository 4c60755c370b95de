#pragma once
// Frame time, scaled and unscaled, the fixed step and the clocks. The engine's frame loop
// advances it; during a fixed step DeltaTime() reads the fixed step length.
#include <cstdint>

class Time {
public:
    static float DeltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float UnscaledDeltaTime() { return inFixedStep_ ? fixedDeltaTime_ : unscaledDeltaTime_; }
    static float FixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step; }
    static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static int TargetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Scaled seconds since the start of the run.
    static double TimeSinceStart() { return time_; }
    // Unscaled (real, or virtual-real when headless) seconds since the start of the run.
    static double UnscaledTime() { return unscaledTime_; }
    static double FixedTime() { return fixedTime_; }
    static int64_t FrameCount() { return frameCount_; }
    static bool InFixedStep() { return inFixedStep_; }

    // Engine side.
    static void Reset();
    static void BeginFrame(float unscaledDelta);
    static void BeginFixedStep() { inFixedStep_ = true; }
    static void EndFixedStep() {
        inFixedStep_ = false;
        fixedTime_ += fixedDeltaTime_;
    }

private:
    static float deltaTime_;
    static float unscaledDeltaTime_;
    static float fixedDeltaTime_;
    static float timeScale_;
    static int targetFrameRate_;
    static double time_;
    static double unscaledTime_;
    static double fixedTime_;
    static int64_t frameCount_;
    static bool inFixedStep_;
};
