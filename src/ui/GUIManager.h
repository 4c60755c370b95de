#pragma once
// The interface layer's holder of the shared coin and gem counters and the two collect effects
// that coin and gem purchases drive. The shop calls the static helpers; without a GUIManager
// in the scene they still do the right thing (a pack is credited at once).
#include <functional>

#include "core/Enums.h"
#include "core/SingletonComponent.h"
#include "platform/scene/Component.h"

class UISharedObjects;
class UICollectEffect;
class UIValueCounter;

class GUIScreenManager : public Component {
public:
    Ref<UISharedObjects> uiSharedObjects;
    Ref<UICollectEffect> coinsCollectEffect;
    Ref<UICollectEffect> gemsCollectEffect;

    UISharedObjects* UiSharedObjects() const { return uiSharedObjects.Get(); }
    UICollectEffect* CoinsCollectEffect() const { return coinsCollectEffect.Get(); }
    UICollectEffect* GemsCollectEffect() const { return gemsCollectEffect.Get(); }
};

class GUIManager : public SingletonComponent<GUIManager> {
public:
    Ref<GUIScreenManager> screenManager;
    GUIScreenManager* ScreenManager() const { return screenManager.Get(); }

    // Takes over the shop's interface hooks (pack flights, counters) for this run.
    void Awake() override;

    // The collect effect and shared counter of coins (ItemType::Coins) or gems (Gems), or null.
    // Without shared ones, coins use the live game screen's effect and counter.
    static UICollectEffect* CollectEffectFor(ItemType type);
    static UIValueCounter* CounterFor(ItemType type);

    // A bought coin or gem pack: `amount` coins fly from `from` (world position; the effect's
    // own when null) into the shared counter. `credit` runs exactly once: when the last coin
    // lands, or at once when there is no effect, or when the effect goes away before the last
    // one lands. The caller credits the balance as it is then (the flight only animates).
    static void CollectPack(ItemType type, int amount, const Vector3* from, std::function<void()> credit);
    // Runs the shared counter from one value to another (after a purchase); false without one.
    static bool RunCounter(ItemType type, int from, int to, float duration);
};
