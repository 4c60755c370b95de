#pragma once
// What both a designer tween (MTween) and a sequence of them (MTweenAnimation) offer.
#include "platform/ui/UiEvent.h"
#include "tween/TweenEnums.h"

// An editor-serialisable callback list: authored callbacks plus listeners added at run time.
using TweenCallbackList = UiEvent<>;

class IMTween {
public:
    virtual ~IMTween() = default;
    virtual TweenCallbackList& OnSetBeginState() = 0;
    virtual TweenCallbackList& OnSetEndState() = 0;
    virtual MTweenState CurrentState() const = 0;
    virtual float CurrentTime() const = 0;
    virtual float Duration() const = 0;
    virtual void PlayForward() = 0;
    virtual void Pause() = 0;
    virtual void PlayBackward() = 0;
    virtual void SetBeginState() = 0;
    virtual void SetEndState() = 0;
};
