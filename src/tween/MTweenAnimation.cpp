/*
 * Plays a list of tweens on one shared clock, each shifted by its own delay. MoveClock passes the
 * time on to the tweens, then checks whether the whole sequence has reached an end. The two end
 * states set every present tween to the same end before their listeners run.
 */
#include "tween/MTweenAnimation.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/reactive/Observable.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "tween/MTween.h"

void MTweenAnimation::Awake() {
    if (playOnAwake) PlayForward();
}

// Leaves duration as it was; UpdateDuration has to run for the new tween to count.
void MTweenAnimation::AddTween(MTween* tween, float delay) {
    TweenInfo info;
    info.delay = delay;
    info.tween = Ref<MTween>(tween);
    tweensInfos.emplace_back(info);
}

void MTweenAnimation::UpdateDuration() {
    float d = 0;
    for (const auto& entry : tweensInfos)
        if (entry && entry->tween) d = std::max(d, entry->delay + entry->tween->duration);
    // The latest finish wins: delay 0.5 with length 1 beats delay 0 with length 1.2, giving 1.5.
    // It must be known before the second loop copies it into the entries.
    duration = d;
    for (auto& entry : tweensInfos)
        if (entry) {
            entry->animationDuration = duration;
            entry->progressBar = _currentTime;
        }
}

MTween* MTweenAnimation::EntryTween(const std::optional<TweenInfo>& entry) {
    if (!entry) {
        if (!warnedEmptySlot_) {
            warnedEmptySlot_ = true;
            GameObject* go = GetGameObject();
            Log::Warning((go ? go->Name() : std::string("?")) +
                         ": MTweenAnimation has an empty slot in tweensInfos; it is skipped");
        }
        return nullptr;
    }
    // May be null without a warning, so callers check the result.
    return entry->tween.Get();
}

void MTweenAnimation::MoveClock(float time) {
    _globalTime = time;
    // By index: a listener may change the list while the tweens run.
    for (size_t i = 0; i < tweensInfos.size(); ++i) {
        MTween* tween = EntryTween(tweensInfos[i]);
        if (!tween) continue;
        // Until its delay has passed a tween is held at 0: at clock 0.3 with delay 0.5 it gets 0,
        // at 0.8 it gets 0.3.
        tween->SetTime(std::max(0.0f, _globalTime - tweensInfos[i]->delay));
    }
    if (_tweenState == MTweenState::PlayedBackward && _globalTime <= 0)
        SetBeginState();
    else if (_tweenState == MTweenState::PlayedForward && _globalTime >= duration && !useInfinityTime)
        SetEndState();
    // Taken from the member because ending the sequence moves the clock to exactly 0 or duration.
    _currentTime = _globalTime;
}

void MTweenAnimation::SetBeginState() {
    CancelTick();
    currentEditorTime = 0;
    _currentTime = 0;
    if (_tweenState == MTweenState::BeginState) return;
    _tweenState = MTweenState::BeginState;
    for (size_t i = 0; i < tweensInfos.size(); ++i)
        if (MTween* tween = EntryTween(tweensInfos[i])) tween->SetBeginState();
    MoveClock(0);
    onSetBeginState.Invoke();
}

void MTweenAnimation::SetEndState() {
    CancelTick();
    currentEditorTime = duration;
    _currentTime = duration;
    if (_tweenState == MTweenState::EndState) return;
    // Changed before the tweens and MoveClock run, so the nested MoveClock matches neither end
    // test and does not recurse.
    _tweenState = MTweenState::EndState;
    for (size_t i = 0; i < tweensInfos.size(); ++i)
        if (MTween* tween = EntryTween(tweensInfos[i])) tween->SetEndState();
    MoveClock(duration);
    onSetEndState.Invoke();
}
