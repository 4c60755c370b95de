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
#include "tween/MTweenClock.h"
#include "tween/TweenEvent.h"

class MTween : public MTweenClock {
public:
    std::vector<TweenEvent> tweenEvents;
    EasingMethod easingMethod = EasingMethod::None;
    EasingType easingType = EasingType::Step;
    AnimationCurve currentCurve;  // empty: no curve set
    LoopType loopType = LoopType::None;

    // IMTween.
    void SetBeginState() override;
    void SetEndState() override;

    MTween() : MTweenClock(1, 0) {}
    void Initialize();

    EasingMethod GetEasingMethod() const { return easingMethod; }
    EasingType GetEasingType() const { return easingType; }
    const AnimationCurve& CurrentCurve() const { return currentCurve; }
    LoopType GetLoopType() const { return loopType; }
    std::vector<TweenEvent>& TweenEvents() { return tweenEvents; }
    int CurrentLoop() const { return _currentLoop; }

    // The progress factor for a relative time (see the easing rules).
    float GetTweenFactor(float relativeTime) const;

    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void InitializeInternal() {}
    // Applies progress factor `t` to the target; empty in the base.
    virtual void UpdateInternal(float /*t*/) {}

    void MoveClock(float time) override;

    bool _isInitialized = false;
    int _currentLoop = 1;

private:
    void UpdateLoopMode();
    void ApplyCurrentTime();
};
