/*
 * Moves a tween along its clock and turns the time into a progress factor for the derived tween.
 * MoveClock fires the timed events it passes, stores the new time, then has UpdateLoopMode count
 * loops, fold the time into one pass and apply it. Reaching an end goes through SetBeginState or
 * SetEndState, which call MoveClock again from inside that update. They change the state first, so
 * the inner call fires no timed events and cannot end the tween twice.
 */
#include "tween/MTween.h"

#include <algorithm>
#include <cmath>

#include "platform/time/Time.h"
#include "tween/Easing.h"

namespace {
// t - floor(t / L) * L, held within 0..L.
float Repeat(float t, float length) {
    // Written as a negation so that a NaN length also returns 0 instead of reaching the division.
    if (!(length > 0)) return 0;
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// With length 1, a time of 1.25 is on the way back: 1 - |1.25 - 1| = 0.75.
float PingPong(float t, float length) { return length - std::fabs(Repeat(t, length * 2) - length); }
}  // namespace

void MTween::Awake() {
    Initialize();
    if (playOnAwake) PlayForward();
}

void MTween::OnDestroy() {
    MTweenClock::OnDestroy();
    for (TweenEvent& e : tweenEvents) e.currentEvent.RemoveAllListeners();
}

void MTween::Initialize() {
    if (_isInitialized) return;
    // Set before the virtual call, so a nested call returns at once and the derived set-up runs a
    // single time.
    _isInitialized = true;
    InitializeInternal();
}

void MTween::MoveClock(float time) {
    const float previous = _globalTime;
    for (size_t i = 0; i < tweenEvents.size(); ++i) {
        TweenEvent& e = tweenEvents[i];
        bool fire = false;
        if (_tweenState == MTweenState::PlayedForward)
            fire = HasFlag(e.executeFlag, ExecuteFlag::Forward) && previous <= e.time && e.time <= time;
        else if (_tweenState == MTweenState::PlayedBackward)
            fire = HasFlag(e.executeFlag, ExecuteFlag::Backward) && time <= e.time && e.time <= previous;
        if (fire) e.Execute(1);
    }
    _globalTime = time;
    UpdateLoopMode();
}

void MTween::UpdateLoopMode() {
    const float d = duration;
    const float g = _globalTime;
    const int n = _currentLoop;
    switch (loopType) {
        case LoopType::None:
            if (_tweenState == MTweenState::PlayedForward && g >= d)
                SetEndState();
            else if (_tweenState == MTweenState::PlayedBackward && g <= 0)
                SetBeginState();
            // Reads the member again, not g: SetEndState has moved the clock to the duration, so
            // an overshoot to 1.03 of a 1 s tween ends at 1.
            _currentTime = _globalTime;
            break;
        case LoopType::Loop:
            if (_tweenState == MTweenState::PlayedForward && g >= d * n) {
                ++_currentLoop;
            } else if (_tweenState == MTweenState::PlayedBackward && g <= d * (n - 1)) {
                // With d = 1, going back from loop 2 drops to loop 1 at g <= 1. At g <= 0 the
                // count falls to 0, and SetBeginState puts it back to 1.
                --_currentLoop;
                if (g <= 0) SetBeginState();
            }
            _currentTime = Repeat(_globalTime, d);
            break;
        case LoopType::PingPong:
            // One loop is the way there and back, hence 2 * d: with d = 1 the first loop ends at
            // 2, not 1.
            if (_tweenState == MTweenState::PlayedForward && g >= 2 * d * n) {
                ++_currentLoop;
            } else if (_tweenState == MTweenState::PlayedBackward && g <= d * (2 * n - 2)) {
                --_currentLoop;
                if (g <= 0) SetBeginState();
            }
            _currentTime = PingPong(_globalTime, d);
            break;
        default:
            return;  // a loop type outside the enumeration updates nothing
    }
    ApplyCurrentTime();
}

void MTween::ApplyCurrentTime() {
    float relative;
    if (duration > 0) {
        relative = _currentTime / duration;
    } else {
        // No length: an instant tween, at its end unless it is going (or has gone) back.
        relative = _tweenState == MTweenState::PlayedBackward || _tweenState == MTweenState::BeginState ? 0.0f : 1.0f;
    }
    UpdateInternal(GetTweenFactor(relative));
}

float MTween::GetTweenFactor(float relativeTime) const {
    switch (easingMethod) {
        case EasingMethod::Curve:
            if (currentCurve.Empty()) return relativeTime;
            // Only the curve has its input held within 0..1; the easing formulas take the time as
            // it comes.
            return currentCurve.Evaluate(std::clamp(relativeTime, 0.0f, 1.0f));
        case EasingMethod::EaseIn:
            return Easing::EaseIn(relativeTime, easingType);
        case EasingMethod::EaseOut:
            return Easing::EaseOut(relativeTime, easingType);
        case EasingMethod::EaseInOut:
            return Easing::EaseInOut(relativeTime, easingType);
        default:
            return relativeTime;
    }
}

void MTween::SetBeginState() {
    CancelTick();
    currentEditorTime = 0;
    _currentTime = 0;
    _currentLoop = 1;
    // Already at the start, the tween still drops its tick and resets its times and loop count,
    // but listeners are not called again.
    if (_tweenState == MTweenState::BeginState) return;
    _tweenState = MTweenState::BeginState;
    MoveClock(0);
    onSetBeginState.Invoke();
}

void MTween::SetEndState() {
    CancelTick();
    currentEditorTime = duration;
    _currentTime = duration;
    _currentLoop = 1;
    if (_tweenState == MTweenState::EndState) return;
    _tweenState = MTweenState::EndState;
    MoveClock(duration);
    // Called last, so listeners find the end state set and the end value already applied.
    onSetEndState.Invoke();
}
