/*
 * Plays particle bursts on reused instances. Play picks an instance, places it and calls Begin;
 * PooledEffect::Update then ages it and hands it back. The pool and its effects point at each
 * other, so the pool's destructor cuts the link for effects that outlive it.
 */
#include "gameplay/EffectPool.h"

#include <algorithm>

#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

void PooledEffect::Begin() {
    age_ = 0;
    for (ParticleSystem* ps : systems_) {
        // Clears leftover particles first, since a reused effect may still be in mid-burst.
        ps->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
        ps->Play(false);
    }
}

void PooledEffect::Update() {
    age_ += Time::DeltaTime();
    if (!pool_) return;
    // The age limit also ends looping systems, which would otherwise count as alive forever.
    bool alive = age_ < seconds;
    if (alive) {  // over early once every particle has gone
        alive = false;
        for (ParticleSystem* ps : systems_)
            if (ps->IsAlive(false) || ps->loop) alive = true;
    }
    if (!alive) pool_->Return(this);
}

EffectPool::~EffectPool() {
    for (const Ref<PooledEffect>& e : made_)
        if (PooledEffect* effect = e.Get()) effect->pool_ = nullptr;
}

GameObject* EffectPool::InstantiateNew() {
    GameObject* obj = ExtendetPool<PooledEffect>::InstantiateNew();
    // Added here because the base pool looks for a PooledEffect right after this call and gives up
    // on the template if there is none.
    if (obj) obj->AddComponent<PooledEffect>();
    return obj;
}

void EffectPool::OnCreated(PooledEffect* effect) {
    effect->pool_ = this;
    GameObject* obj = effect->GetGameObject();
    // The pool brings the instance back; the template's scripts (its self-removal) stand down.
    for (const auto& c : obj->Components())
        if (!c->IsEngineComponent() && c.get() != effect) c->SetEnabled(false);
    obj->GetComponentsInChildren<ParticleSystem>(effect->systems_, true);
    // The slowest system decides: a delay of 0.1, a duration of 0.5 and a longest lifetime of 1
    // give 1.6 seconds.
    float seconds = 0;
    for (ParticleSystem* ps : effect->systems_)
        seconds = std::max(seconds, ps->startDelay + ps->duration + ps->startLifetime.max);
    effect->seconds = seconds;
    // Drops references to destroyed instances only when the list is full, just before it would
    // have to grow.
    if (made_.size() == made_.capacity())
        made_.erase(std::remove_if(made_.begin(), made_.end(), [](const Ref<PooledEffect>& r) { return !r; }),
                    made_.end());
    made_.push_back(Ref<PooledEffect>(effect));
}

PooledEffect* EffectPool::Play(const Vector3& position) {
    PooledEffect* effect = nullptr;
    if (StoredCount() == 0 && CreatedCount() >= maxInstances) {
        // At the limit the longest-running effect starts over here.
        for (const Ref<PooledEffect>& e : made_) {
            PooledEffect* candidate = e.Get();
            if (candidate && candidate->GetGameObject()->ActiveSelf() && (!effect || candidate->age_ > effect->age_))
                effect = candidate;
        }
    }
    // Also reached at the limit when no active effect was found.
    if (!effect) effect = Rent();
    if (!effect) return nullptr;
    effect->GetTransform()->SetPositionAndRotation(position, Quat::Identity);
    effect->Begin();
    return effect;
}
