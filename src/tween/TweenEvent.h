#pragma once
// A timed event of a designer tween: fires when the tween's clock passes `time` in one of the
// directions of `executeFlag` (both bounds inclusive).
#include <string>

#include "platform/core/Event.h"
#include "tween/IMTween.h"

class TweenEvent {
public:
    Event<const std::string&> OnExecute;
    std::string eventName;
    float time = 0;
    float relativeTime = 0;
    int executeFlag = ExecuteFlag::Forward | ExecuteFlag::Backward;
    bool executeForever = true;
    int loopsCount = 1;
    TweenCallbackList currentEvent;
    int currentLoop = 0;

    // Logs "Execute Event <loop>   <name>", invokes `currentEvent`, then raises OnExecute.
    void Execute(int loopCount);
    void SetLoop(int loop) { currentLoop = loop; }
    void Reset() { currentLoop = 0; }
};
