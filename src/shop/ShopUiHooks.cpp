/*
 * Keeps one set of replaceable callbacks and calls through them, falling back when one is empty: a
 * pack is credited directly, and a counter call does nothing.
 */
#include "shop/ShopUiHooks.h"

#include "platform/core/StaticState.h"

namespace {
struct Hooks {
    ShopUiHooks::CollectPackHook collect;
    ShopUiHooks::CounterHook shared;
    ShopUiHooks::CounterHook gameScreen;
};

// The initialiser runs once, on first use, so the reset handler is registered a single time; it
// empties the hooks in place, and references to them stay valid.
Hooks& State() {
    static Hooks* hooks = [] {
        static Hooks h;
        StaticState::OnReset([] { h = Hooks(); });
        return &h;
    }();
    return *hooks;
}
}  // namespace

ShopUiHooks::CollectPackHook& ShopUiHooks::CollectPack() { return State().collect; }
ShopUiHooks::CounterHook& ShopUiHooks::RunSharedCounter() { return State().shared; }
ShopUiHooks::CounterHook& ShopUiHooks::RunGameScreenCounter() { return State().gameScreen; }

void ShopUiHooks::Collect(ItemType type, int amount, const Vector3* from, std::function<void()> credit) {
    if (State().collect) {
        State().collect(type, amount, from, std::move(credit));
        // Returning here leaves the credit to the hook; going on would risk paying twice.
        return;
    }
    if (credit) credit();
}

void ShopUiHooks::SharedCounter(ItemType type, int from, int to, float duration) {
    if (State().shared) State().shared(type, from, to, duration);
}

void ShopUiHooks::GameScreenCounter(ItemType type, int from, int to, float duration) {
    if (State().gameScreen) State().gameScreen(type, from, to, duration);
}
