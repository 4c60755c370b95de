#pragma once
// A pickup that gives one more ball in every later burst. A ball collects it by flying through.
#include "gameplay/ICanHit.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class CannonAmmo : public Component, public ICanHit {
public:
    // The level's pool of the collect effect (GameSettings), when it has one: played from it
    // instead of instantiated.
    static inline class EffectPool* collectEffects = nullptr;
    static inline Event<Vector3> OnAmmoAmount;  // the pickup's world position

    void Hit(int damage) override;

    bool isHit = false;
};
