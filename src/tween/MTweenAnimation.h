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
#include "tween/MTweenClock.h"
#include "tween/TweenInfo.h"

class MTween;

class MTweenAnimation : public MTweenClock {
public:
    std::vector<std::optional<TweenInfo>> tweensInfos;
    float timeScale = 1;
    bool useInfinityTime = false;

    // Appends an entry (content builders use this, then UpdateDuration).
    void AddTween(MTween* tween, float delay = 0);
    // Recomputes `duration` from the entries, and the entries' editor display fields.
    void UpdateDuration();

    // IMTween.
    void SetBeginState() override;
    void SetEndState() override;

    // The clock starts at 0.1 s (see above); `duration` comes from UpdateDuration.
    MTweenAnimation() : MTweenClock(0, 0.1f) {}
    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale) { timeScale = scale; }

    void Awake() override;

protected:
    void MoveClock(float time) override;
    float TickScale() const override { return timeScale; }

private:
    // The tween of an entry, or null (empty slots warn once).
    MTween* EntryTween(const std::optional<TweenInfo>& entry);

    bool warnedEmptySlot_ = false;
};
