#pragma once
// The level's pool of one-shot particle effects (the sparks of a ball's contacts). A rented
// effect bursts where it is asked to and goes back to the pool once its particles are over,
// so a contact creates and destroys nothing; at most `maxInstances` are ever made. Instances keep their template's
// look; the template's own clean-up (a one-shot effect removes its object) is switched off, the pool takes it over.
#include <vector>

#include "gameplay/ExtendetPool.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class EffectPool;
class ParticleSystem;

// Added to every instance the pool makes: plays the effect and hands it back when it is over.
class PooledEffect : public Component {
public:
    // How long an instance stays out: its particles' longest life after the burst.
    float seconds = 1;

    void Begin();
    void Update() override;

private:
    friend class EffectPool;
    EffectPool* pool_ = nullptr;
    float age_ = 0;
    std::vector<ParticleSystem*> systems_;
};

class EffectPool : public ExtendetPool<PooledEffect> {
public:
    EffectPool(TemplateRef templateRef, Transform* parent) : ExtendetPool(std::move(templateRef), parent) {}
    ~EffectPool() override;

    // Instances at most: beyond it the effect that has run longest is played again instead.
    int maxInstances = 32;

    // Plays one effect at `position` (no rotation), under the pool's parent. Null when the
    // template makes nothing.
    PooledEffect* Play(const Vector3& position);

protected:
    GameObject* InstantiateNew() override;
    void OnCreated(PooledEffect* effect) override;

private:
    std::vector<Ref<PooledEffect>> made_;
};
