/*
 * Drives a clock by adding each frame's scaled delta to _globalTime and offering the result to
 * SetTime. CheckTime decides from the current state whether that move is allowed, and only then
 * does MoveClock, supplied by the derived class, apply it. Nothing here writes _globalTime after
 * construction, so MoveClock has to store the new time or every frame would start again from the
 * same point.
 */
#include "tween/MTweenClock.h"

#include <algorithm>

#include "platform/reactive/Observable.h"
#include "platform/time/Time.h"

void MTweenClock::OnDestroy() {
    CancelTick();
    onSetBeginState.RemoveAllListeners();
    onSetEndState.RemoveAllListeners();
}

float MTweenClock::DeltaTime() const { return ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime(); }

void MTweenClock::CancelTick() { DisposeAndReset(_updateDisposable); }

void MTweenClock::StartTick(float direction) {
    // Drops the running tick first, so that reversing direction replaces the subscription instead
    // of leaving two that both move the clock.
    CancelTick();
    _updateDisposable = Observable::EveryUpdate(this, [this, direction](const FrameTime& frame) {
        float delta = (ignoreTimeScale ? frame.unscaledDeltaTime : frame.deltaTime) * TickScale();
        // With a delta of 0.02, a TickScale of 2 and direction -1, a clock at 1.0 is asked to move
        // to 0.96.
        SetTime(_globalTime + direction * delta);
    });
}

void MTweenClock::PlayForward() { StartTick(1); }
void MTweenClock::PlayBackward() { StartTick(-1); }

// The clock time is kept, so a later play call continues from here in either direction.
void MTweenClock::Pause() {
    CancelTick();
    _tweenState = MTweenState::Pause;
}

void MTweenClock::Stop() {
    CancelTick();
    _tweenState = MTweenState::None;
}

void MTweenClock::PlayForwardFromStart() {
    // The begin state comes first because a clock still in EndState would refuse every later time.
    SetBeginState();
    PlayForward();
}

void MTweenClock::PlayBackwardFromEnd() {
    SetEndState();
    PlayBackward();
}

// Equal times return false and keep the state. In EndState at 2.0, a move to 2.5 is refused, while
// 1.5 passes and sets PlayedBackward.
bool MTweenClock::CheckTime(float currentTime, float prevTime) {
    if (currentTime > prevTime && _tweenState != MTweenState::EndState) {
        _tweenState = MTweenState::PlayedForward;
        return true;
    }
    if (currentTime < prevTime && _tweenState != MTweenState::BeginState) {
        _tweenState = MTweenState::PlayedBackward;
        return true;
    }
    return false;
}

void MTweenClock::SetTime(float time) {
    if (CheckTime(time, _globalTime)) MoveClock(time);
}

// With a duration of 4, 0.25 seeks to 1.0 and 1.5 is held at 4.
void MTweenClock::SetRelativeTime(float relativeTime) { SetTime(std::clamp(relativeTime, 0.0f, 1.0f) * duration); }
