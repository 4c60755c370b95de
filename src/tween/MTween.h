#pragma once
// The base of the designer tweens: one property of one target from a start to an end value
// over `duration`, driven by the per-frame tick while playing. Derived tweens only map the
// progress factor to their property in UpdateInternal.
//
// Direction rule (SetTime): a later time plays forward unless in EndState, an earlier time
// plays backward unless in BeginState, anything else is ignored. Timed events fire in the
// playing direction when the clock passes them, both bounds inclusive. Loop modes: None ends
// in EndState at `duration` (BeginState at 0 backward); Loop and PingPong play forward forever
// and end in BeginState when played back to 0. A `duration` of 0 or less makes an instant
// tween (factor 1 forward, 0 backward).
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/reactive/Disposable.h"
#include "platform/reactive/Observable.h"
#include "platform/scene/Component.h"
#include "tween/IMTween.h"
#include "tween/TweenEvent.h"

class MTween : public Component, public IMTween {
public:
    TweenCallbackList onSetBeginState;
    TweenCallbackList onSetEndState;
    std::vector<TweenEvent> tweenEvents;
    EasingMethod easingMethod = EasingMethod::None;
    EasingType easingType = EasingType::Step;
    AnimationCurve currentCurve;  // empty: no curve set
    LoopType loopType = LoopType::None;
    float duration = 1;
    bool ignoreTimeScale = false;
    bool playOnAwake = false;
    float currentEditorTime = 0;

    // IMTween.
    TweenCallbackList& OnSetBeginState() override { return onSetBeginState; }
    TweenCallbackList& OnSetEndState() override { return onSetEndState; }
    MTweenState CurrentState() const override { return _tweenState; }
    float CurrentTime() const override { return _currentTime; }
    float Duration() const override { return duration; }
    void PlayForward() override;
    void Pause() override;
    void PlayBackward() override;
    void SetBeginState() override;
    void SetEndState() override;

    void Stop();
    void PlayForwardFromStart();
    void PlayBackwardFromEnd();
    void SetTime(float time);
    void SetRelativeTime(float relativeTime);
    // The direction rule alone: sets PlayedForward / PlayedBackward and returns true, or
    // returns false and leaves the state. Moves nothing.
    bool CheckTime(float currentTime, float prevTime);
    void Initialize();

    EasingMethod GetEasingMethod() const { return easingMethod; }
    EasingType GetEasingType() const { return easingType; }
    const AnimationCurve& CurrentCurve() const { return currentCurve; }
    LoopType GetLoopType() const { return loopType; }
    std::vector<TweenEvent>& TweenEvents() { return tweenEvents; }
    // The frame's unscaled delta when ignoring the time scale, else the scaled one.
    float DeltaTime() const;
    float GlobalTime() const { return _globalTime; }
    int CurrentLoop() const { return _currentLoop; }
    bool IsTicking() const { return static_cast<bool>(_updateDisposable); }

    // The progress factor for a relative time (see the easing rules).
    float GetTweenFactor(float relativeTime) const;

    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void InitializeInternal() {}
    // Applies progress factor `t` to the target; empty in the base.
    virtual void UpdateInternal(float /*t*/) {}

    bool _isInitialized = false;
    float _currentTime = 0;
    int _currentLoop = 1;
    float _globalTime = 0;
    MTweenState _tweenState = MTweenState::None;
    DisposablePtr _updateDisposable;

private:
    void StartTick(float direction);
    void CancelTick();
    void MoveClock(float time);
    void UpdateLoopMode();
    void ApplyCurrentTime();
};
