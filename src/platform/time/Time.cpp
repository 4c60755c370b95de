/*
 * Keeps the shared clock state: BeginFrame advances the scaled and unscaled clocks together once a
 * frame, while the fixed clock advances only in EndFixedStep.
 */
#include "platform/time/Time.h"

float Time::deltaTime_ = 0;
float Time::unscaledDeltaTime_ = 0;
float Time::fixedDeltaTime_ = 0.02f;
float Time::timeScale_ = 1;
int Time::targetFrameRate_ = -1;
double Time::time_ = 0;
double Time::unscaledTime_ = 0;
double Time::fixedTime_ = 0;
int64_t Time::frameCount_ = 0;
bool Time::inFixedStep_ = false;

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    fixedDeltaTime_ = 0.02f;
    timeScale_ = 1;
    targetFrameRate_ = -1;
    time_ = unscaledTime_ = fixedTime_ = 0;
    frameCount_ = 0;
    inFixedStep_ = false;
}

void Time::BeginFrame(float unscaledDelta) {
    unscaledDeltaTime_ = unscaledDelta;
    // At scale 0.5 a 0.02 s frame adds 0.01 to time_ and 0.02 to unscaledTime_.
    deltaTime_ = unscaledDelta * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDelta;
    ++frameCount_;
}
