/*
 * Fires a timed event, storing the loop number first so listeners can read it.
 */
#include "tween/TweenEvent.h"

#include "platform/core/Log.h"

void TweenEvent::Execute(int loopCount) {
    currentLoop = loopCount;
    Log::Info("Execute Event " + std::to_string(loopCount) + "   " + eventName);
    currentEvent.Invoke();
    OnExecute.Raise(eventName);
}
