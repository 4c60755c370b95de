/*
 * Collects the pickup on its first hit, whatever the damage. isHit is set before anything else so
 * a second touch does nothing, and the effect hangs under the pickup's parent because the pickup
 * itself is destroyed.
 */
#include "gameplay/CannonAmmo.h"

#include "core/GameSettings.h"
#include "gameplay/EffectPool.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void CannonAmmo::Hit(int) {
    if (isHit) return;
    isHit = true;
    Transform* t = GetTransform();
    Vector3 position = t->Position();
    const TemplateRef& fx = GameSettings::Instance()->FXAmmoCollect();
    if (collectEffects && fx && collectEffects->Template().name == fx.name) {
        if (PooledEffect* effect = collectEffects->Play(position)) effect->GetTransform()->SetParent(t->Parent(), true);
    } else if (fx) {
        Instantiate(fx, t->Parent(), position, Quat::Identity);
    }
    OnAmmoAmount.Raise(position);
    Destroy(GetGameObject());
}
