/*
 * Turns the lose popup's three buttons into level changes. Each click handler first makes sure
 * that no level change is pending and no result is decided. Replay then reports and restarts the
 * level, while both skips end in Skip, which reports, records the skip and advances, by way of the
 * complete-game popup when the skip finished the game. The gem button also follows the gem
 * balance, through a subscription that lasts until OnDestroy.
 */
#include "screens/LoseScreen.h"

#include "analytics/AnalyticsManager.h"
#include "platform/scene/Animator.h"
#include "progress/LevelsManager.h"
#include "platform/ui/Graphic.h"
#include "progress/StatisticsManager.h"
#include "shop/EconomySettings.h"
#include "ui/UiManager.h"

void LoseScreen::Initialize(void* settings, const UiControlCallbacksInfo& callbacks) {
    BaseScreen::Initialize(settings, callbacks);
    if (Button* b = replayButton.Get()) b->onClick.AddListener([this] { ReplayButton_OnClick(); });
    if (Button* b = skipButton.Get()) b->onClick.AddListener([this] { SkipButton_OnClick(); });
    if (Button* b = gemSkipButton.Get()) {
        b->onClick.AddListener([this] { GemSkipButton_OnClick(); });
        if (Text* label = gemSkipCostLabel.Get())
            label->SetText(std::to_string(EconomySettings::Instance()->gemSkipCost));
        // The callback captures this, so the handle is kept for OnDestroy to drop. A popup without
        // a gem button makes no subscription.
        gemsSubscription_ =
            StatisticsManager::Instance()->GemsCount().Subscribe([this](int gems) { UpdateGemSkip(gems); });
    }
}

void LoseScreen::OnDestroy() {
    // Dropped before the base teardown, so that a later change of the gem count can't call into a
    // destroyed popup.
    DisposeAndReset(gemsSubscription_);
    BaseScreen::OnDestroy();
}

// Too few gems: the button stays, greyed, with its price.
void LoseScreen::UpdateGemSkip(int gems) {
    // Having exactly the price is enough: at a cost of 50, 50 gems enable the button and 49 don't.
    if (Button* b = gemSkipButton.Get()) b->SetInteractable(gems >= EconomySettings::Instance()->gemSkipCost);
}

void LoseScreen::GemSkipButton_OnClick() {
    LevelsManager* levels = LevelsManager::Instance();
    // Checked before any gems are spent, so a tap during a level change costs nothing.
    if (levels->IsLevelChangePending() || levels->DecidedResult()) return;
    StatisticsManager* stats = StatisticsManager::Instance();
    int cost = EconomySettings::Instance()->gemSkipCost;
    // Reports carry the level number plus one: a PlayedLevelNumber of 4 is sent as 5.
    int n = levels->PlayedLevelNumber() + 1;
    // The gems and the skip are stored together (TrySpend's transaction holds the skip's).
    stats->TrySpend(ItemType::Gems, cost, [this, n] {
        // These events are extra: Skip sends the ordinary level-skip reports as well, so a gem
        // skip appears under both keys.
        AnalyticsManager* analytics = AnalyticsManager::Instance();
        analytics->SendEvent(AnalyticKeys::GemSkip, n);
        analytics->SendFBEvent(AnalyticKeys::GemSkip, AnalyticsManager::ValueParams(n));
        analytics->SendGADesignEvent(AnalyticKeys::GemSkip, static_cast<float>(n));
        Skip(false);
    });
}

void LoseScreen::Show() {
    BaseScreen::Show();
    if (Animator* a = animator.Get()) a->SetTrigger(Appear);
}

void LoseScreen::Hide() {
    BaseScreen::Hide();
    if (Animator* a = animator.Get()) a->SetTrigger(Disappear);
}

void LoseScreen::SkipButton_OnClick() {
    LevelsManager* levels = LevelsManager::Instance();
    // A change already on its way behind the fade takes no second skip (and no second report).
    if (levels->IsLevelChangePending() || levels->DecidedResult()) return;
    Skip(true);
}

// Doesn't look for a pending change itself, so a caller must do that first, as both buttons do.
// The number is read before RecordSkip stores the advance.
void LoseScreen::Skip(bool listAsSkipped) {
    LevelsManager* levels = LevelsManager::Instance();
    int n = levels->PlayedLevelNumber() + 1;
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelSkip, n);
    analytics->SendFBEvent(AnalyticKeys::LevelSkip, AnalyticsManager::ValueParams(n));
    analytics->SendGADesignEvent(AnalyticKeys::LevelSkip, static_cast<float>(n));
    AnalyticsManager::StandardLevelSkip(n);
    // The skip is stored now, with the advance (and the completion on the list's last level).
    if (levels->RecordSkip(listAsSkipped).completedGame) {
        UiControlCallbacksInfo callbacks;
        // NextLevel waits until the complete-game popup has hidden. The callback captures just the
        // flag and looks the manager up again, because this popup or the manager may be gone by
        // then.
        callbacks.afterHideCallback.Add([listAsSkipped](UiControl*) {
            if (LevelsManager* l = LevelsManager::InstanceIfExist()) l->NextLevel(true, listAsSkipped);
        });
        UiManager::Instance()->ShowScreen(UiScreenType::CompleteGamePopup, SceneShowType::SinglePopup, nullptr,
                                          callbacks, UiTransitionType::None, false);
        // The callback above makes the NextLevel call; falling through would advance a second
        // time.
        return;
    }
    levels->NextLevel(true, listAsSkipped);
}

void LoseScreen::ReplayButton_OnClick() {
    LevelsManager* levels = LevelsManager::Instance();
    if (levels->IsLevelChangePending() || levels->DecidedResult()) return;
    int n = levels->PlayedLevelNumber() + 1;
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelReplay, n);
    analytics->SendFBEvent(AnalyticKeys::LevelReplay, AnalyticsManager::ValueParams(n));
    analytics->SendGADesignEvent(AnalyticKeys::LevelReplay, static_cast<float>(n));
    AnalyticsManager::StandardCustomEvent(AnalyticKeys::LevelReplay, AnalyticsManager::ValueParams(n));
    levels->ReplayLevel();
    // Replay hides the popup itself, which fires the Disappear trigger; the skip paths make no
    // such call.
    Hide();
}
