#pragma once
// What the shop asks of the interface layer: the coin and gem collect flights of a bought
// pack and the counters that run after a purchase. The interface layer fills these when its
// objects exist (GUIManager, the game screen); until then the defaults keep the shop working
// without any UI: a pack is credited at once and counters do nothing. Every new engine run
// starts with the defaults, so fill them from a component's Awake, not at static start-up.
//
//   ShopUiHooks::CollectPack() = [](ItemType type, int amount, const Vector3* from, std::function<void()> credit)
//   {...};
#include <functional>

#include "core/Enums.h"
#include "platform/math/Math.h"

class ShopUiHooks {
public:
    // A bought coin (ItemType::Coins) or gem (Gems) pack: `amount` pieces fly from `from`
    // (a world position; the effect's own when null). `credit` must run exactly once, when
    // the last piece has landed (at once when there is no effect).
    using CollectPackHook =
        std::function<void(ItemType type, int amount, const Vector3* from, std::function<void()> credit)>;
    // Runs a counter from one value to another over `duration` seconds.
    using CounterHook = std::function<void(ItemType type, int from, int to, float duration)>;

    static CollectPackHook& CollectPack();
    // The interface layer's shared coin or gem counter.
    static CounterHook& RunSharedCounter();
    // The game screen's coin counter, when the game screen is among the live screens.
    static CounterHook& RunGameScreenCounter();

    // Calls through the hooks, with the defaults when they are empty.
    static void Collect(ItemType type, int amount, const Vector3* from, std::function<void()> credit);
    static void SharedCounter(ItemType type, int from, int to, float duration);
    static void GameScreenCounter(ItemType type, int from, int to, float duration);
};
