#pragma once
// A pickup that adds coins to the level's reward. Collected at most once.
#include "gameplay/ICanHit.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Coin : public Component, public ICanHit {
public:
    // The level's pool of the collect effect (GameSettings), when it has one: played from it
    // instead of instantiated.
    static inline class EffectPool* collectEffects = nullptr;
    static inline Event<Vector3> OnCollected;  // the coin's world position

    void Hit(int damage) override;
    bool IsCollected() const { return isCollected; }

private:
    bool isCollected = false;
};
