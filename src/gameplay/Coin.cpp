/*
 * Takes the coin on its first hit and ignores repeats. The effect is played from the pool only if
 * the pool's template has the configured name; otherwise a configured effect is instantiated, and
 * without one nothing is shown.
 */
#include "gameplay/Coin.h"

#include "core/GameSettings.h"
#include "gameplay/EffectPool.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void Coin::Hit(int) {
    if (isCollected) return;
    isCollected = true;
    Transform* t = GetTransform();
    Vector3 position = t->Position();
    const TemplateRef& fx = GameSettings::Instance()->FXCoinCollect();
    if (collectEffects && fx && collectEffects->Template().name == fx.name) {
        if (PooledEffect* effect = collectEffects->Play(position)) effect->GetTransform()->SetParent(t->Parent(), true);
    } else if (fx) {
        Instantiate(fx, t->Parent(), position, Quat::Identity);
    }
    OnCollected.Raise(position);
    Destroy(GetGameObject());
}
