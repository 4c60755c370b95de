#pragma once
// The designer sequencer: plays its tweens on one timeline, each entry's tween starting after
// the entry's delay. Screens jump it to its begin or end state, play it either way and listen
// for the moment it reaches either state.
//
// Its clock starts at 0.1 s: played forward before any begin or end state, it skips the first
// 0.1 s of its timeline. Playing forward ends in EndState when the clock reaches `duration`
// (never with `useInfinityTime`); playing backward ends in BeginState at 0. An empty slot in
// `tweensInfos` is skipped with one warning; an entry without a tween is skipped.
#include <optional>
#include <vector>

#include "platform/reactive/Disposable.h"
#include "platform/scene/Component.h"
#include "tween/IMTween.h"
#include "tween/TweenInfo.h"

class MTween;

class MTweenAnimation : public Component, public IMTween {
public:
    TweenCallbackList onSetBeginState;
    TweenCallbackList onSetEndState;
    std::vector<std::optional<TweenInfo>> tweensInfos;
    float duration = 0;  // largest delay + tween duration; see UpdateDuration
    float timeScale = 1;
    bool ignoreTimeScale = false;
    bool playOnAwake = false;
    bool useInfinityTime = false;
    float currentEditorTime = 0;

    // Appends an entry (content builders use this, then UpdateDuration).
    void AddTween(MTween* tween, float delay = 0);
    // Recomputes `duration` from the entries, and the entries' editor display fields.
    void UpdateDuration();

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
    bool CheckTime(float currentTime, float prevTime);

    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale) { timeScale = scale; }
    float DeltaTime() const;
    float GlobalTime() const { return _globalTime; }
    bool IsTicking() const { return static_cast<bool>(_updateDisposable); }

    void Awake() override;
    void OnDestroy() override;

protected:
    float _currentTime = 0;
    float _globalTime = 0.1f;
    MTweenState _tweenState = MTweenState::None;
    DisposablePtr _updateDisposable;

private:
    void StartTick(float direction);
    void CancelTick();
    void MoveClock(float time);
    // The tween of an entry, or null (empty slots warn once).
    MTween* EntryTween(const std::optional<TweenInfo>& entry);

    bool warnedEmptySlot_ = false;
};
