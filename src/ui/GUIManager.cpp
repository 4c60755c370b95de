/*
 * Connects the shop's hooks to the interface's collect effects and counters. Awake installs the
 * hooks; later calls look up the manager, its screen holder and the active game screen afresh, and
 * each lookup may come back null. Shared effects and counters are preferred, with the game
 * screen's own as a fallback for coins only.
 */
#include "ui/GUIManager.h"

#include "platform/scene/GameObject.h"
#include "progress/StatisticsManager.h"
#include "screens/GameScreen.h"
#include "shop/RewardedPlacements.h"
#include "shop/ShopUiHooks.h"
#include "ui/UICollectEffect.h"
#include "ui/UISharedObjects.h"
#include "ui/UIValueCounter.h"
#include "ui/UiManager.h"

namespace {
GUIScreenManager* Screens() {
    GUIManager* m = GUIManager::InstanceIfExist();
    return m ? m->ScreenManager() : nullptr;
}

// Null when there is no UiManager, when no game screen is active, or when the active one is not a
// GameScreen object.
GameScreen* LiveGameScreen() {
    UiManager* ui = UiManager::InstanceIfExist();
    BaseScreen* screen = nullptr;
    if (!ui || !ui->TryGetActiveScreen(UiScreenType::GameScreen, screen)) return nullptr;
    return dynamic_cast<GameScreen*>(screen);
}
}  // namespace

void GUIManager::Awake() {
    SingletonComponent<GUIManager>::Awake();
    // None of the hooks installed here captures this manager; each finds what it needs at the time
    // of the call.
    ShopUiHooks::CollectPack() = [](ItemType type, int amount, const Vector3* from, std::function<void()> credit) {
        CollectPack(type, amount, from, std::move(credit));
    };
    ShopUiHooks::RunSharedCounter() = [](ItemType type, int from, int to, float duration) {
        RunCounter(type, from, to, duration);
    };
    // The local rewarded-video provider's card is a screen over everything else.
    RewardedPlacements::Configure([](const std::string&, float) {
        if (UiManager* ui = UiManager::InstanceIfExist())
            ui->ShowScreen(UiScreenType::SponsoredCard, SceneShowType::Additive, nullptr, UiControlCallbacksInfo{},
                           UiTransitionType::None, false);
    });
    // Drives the game screen's own counter even when a shared one exists, unlike RunSharedCounter,
    // which tries the shared one first. Types other than coins are ignored.
    ShopUiHooks::RunGameScreenCounter() = [](ItemType type, int from, int to, float duration) {
        GameScreen* game = LiveGameScreen();
        UIValueCounter* counter = game && type == ItemType::Coins ? game->CoinsCounter() : nullptr;
        if (counter) counter->SetValue(from, to, duration, 0, nullptr);
    };
}

UICollectEffect* GUIManager::CollectEffectFor(ItemType type) {
    GUIScreenManager* s = Screens();
    UICollectEffect* effect = nullptr;
    if (s && type == ItemType::Coins) effect = s->CoinsCollectEffect();
    if (s && type == ItemType::Gems) effect = s->GemsCollectEffect();
    if (!effect && type == ItemType::Coins)
        if (GameScreen* game = LiveGameScreen()) effect = game->coinsCollectEffect.Get();
    return effect;
}

UIValueCounter* GUIManager::CounterFor(ItemType type) {
    GUIScreenManager* s = Screens();
    UISharedObjects* shared = s ? s->UiSharedObjects() : nullptr;
    UIValueCounter* counter = nullptr;
    if (shared && type == ItemType::Coins) counter = shared->CoinsCounter();
    if (shared && type == ItemType::Gems) counter = shared->GemsCounter();
    if (!counter && type == ItemType::Coins)
        if (GameScreen* game = LiveGameScreen()) counter = game->CoinsCounter();
    return counter;
}

void GUIManager::CollectPack(ItemType type, int amount, const Vector3* from, std::function<void()> credit) {
    UICollectEffect* effect = CollectEffectFor(type);
    if (!effect) {
        // With no effect, `credit` runs before CollectPack returns, so a caller must be ready for
        // a synchronous callback.
        if (credit) credit();
        return;
    }
    // `from` is read here and not captured, so the caller's vector need not outlive the call.
    Vector3 start = from ? *from : effect->GetTransform()->Position();
    // The counter the flight lands on grows by its shares; once it has landed it shows the
    // balance as it is then (a spend during the flight has already been counted there).
    Ref<UIValueCounter> target = effect->counter;
    // `credit` runs before the balance is read, so whatever it adds is included in the value
    // shown; the reverse order would set the counter to the total from before the credit. The
    // counter is held as a Ref and checked again because it may vanish during the flight.
    effect->CollectGuaranteed(amount, amount, start, [credit = std::move(credit), target, type] {
        if (credit) credit();
        StatisticsManager* stats = StatisticsManager::InstanceIfExist();
        if (UIValueCounter* c = target.Get())
            if (stats) c->SetValue(stats->ShownBalance(type));
    });
}

bool GUIManager::RunCounter(ItemType type, int from, int to, float duration) {
    UIValueCounter* counter = CounterFor(type);
    if (!counter) return false;
    counter->SetValue(from, to, duration, 0, nullptr);
    return true;
}
