#pragma once
// The clock that designer tweens (MTween) and their sequencer (MTweenAnimation) share: the
// play, pause and stop controls, the direction rule and the per-frame tick. A derived class
// moves its contents to a new time in MoveClock and defines its begin and end states.
//
// Direction rule (SetTime): a later time plays forward unless in EndState, an earlier time
// plays backward unless in BeginState, anything else is ignored.
#include "platform/reactive/Disposable.h"
#include "platform/scene/Component.h"
#include "tween/IMTween.h"

class MTweenClock : public Component, public IMTween {
public:
    TweenCallbackList onSetBeginState;
    TweenCallbackList onSetEndState;
    float duration;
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

    void Stop();
    void PlayForwardFromStart();
    void PlayBackwardFromEnd();
    void SetTime(float time);
    void SetRelativeTime(float relativeTime);
    // The direction rule alone: sets PlayedForward / PlayedBackward and returns true, or
    // returns false and leaves the state. Moves nothing.
    bool CheckTime(float currentTime, float prevTime);

    // The frame's unscaled delta when ignoring the time scale, else the scaled one.
    float DeltaTime() const;
    float GlobalTime() const { return _globalTime; }
    bool IsTicking() const { return static_cast<bool>(_updateDisposable); }

    void OnDestroy() override;

protected:
    MTweenClock(float defaultDuration, float startTime) : duration(defaultDuration), _globalTime(startTime) {}

    // Moves the contents to `time` on the clock, after the direction rule has let it pass.
    virtual void MoveClock(float time) = 0;
    // A factor on each frame's delta while ticking.
    virtual float TickScale() const { return 1; }
    void CancelTick();

    float _currentTime = 0;
    float _globalTime;
    MTweenState _tweenState = MTweenState::None;
    DisposablePtr _updateDisposable;

private:
    void StartTick(float direction);
};
