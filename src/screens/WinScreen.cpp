/*
 * Presents a decided win and moves on from it. Initialize copies the stored result record and
 * fills in the coins, the gems and the chunk progress of the cannon skin in progress, starting the
 * bar at its share before the win. UpdateProgressBar later raises the bar to the share after it,
 * and ShowAnimationComplete announces the coins and triggers either the prize or the next button.
 * Both buttons lead to NextButton_OnClick, which advances, by way of the complete-game popup if
 * this win finished the game.
 */
#include "screens/WinScreen.h"

#include "gameplay/Level.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Trace.h"
#include "platform/scene/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinManager.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "shop/preview/UiCannon.h"
#include "shop/preview/UiCannonSettings.h"
#include "ui/UIProgressBar.h"
#include "ui/UiManager.h"

namespace {
// Truncates instead of rounding: 0.999 reads 99%, so 100% appears only once the fraction reaches
// 1.
std::string Percent(float fraction) { return std::to_string(static_cast<int>(fraction * 100)) + "%"; }

// Null when there is no manager, no current level, or one that isn't a Level; callers must check.
Level* LiveLevel() {
    LevelsManager* levels = LevelsManager::InstanceIfExist();
    return levels ? dynamic_cast<Level*>(levels->CurrentLevel()) : nullptr;
}
}  // namespace

// The level number counts from zero and the chunk's bounds from one, hence the added 1. For bounds
// 10 to 14 and levelNumber 11 (the twelfth level), two of five levels were done before the win,
// (11 - 10 + 1) / 5 = 0.4, and three after it, 0.6. A missing chunk or an empty span gives 0.
float WinScreen::ChunkFraction(const LevelChunkSettings* chunk, int levelNumber, bool after) {
    if (!chunk) return 0;
    float span = static_cast<float>(chunk->MaxChunkLevel() - chunk->MinChunkLevel() + 1);
    if (span <= 0) return 0;
    return static_cast<float>(levelNumber - chunk->MinChunkLevel() + (after ? 2 : 1)) / span;
}

void WinScreen::Initialize(void* settings, const UiControlCallbacksInfo& callbacks) {
    BasePopup::Initialize(settings, callbacks);
    if (Button* b = nextButton.Get()) nextListener_ = b->onClick.AddListener([this] { NextButton_OnClick(); });
    if (Button* b = getButton.Get()) getListener_ = b->onClick.AddListener([this] { NextButton_OnClick(); });
    Level* level = LiveLevel();
    if (Text* coins = coinsValueLabel.Get())
        coins->SetText("+" + std::to_string(level ? level->RewardedCoinsOnLevel() : 0));

    // The win was stored when it was decided; the popup shows what was stored.
    LevelsManager* levels = LevelsManager::InstanceIfExist();
    // Records the win here only if no result is decided yet, so opening the popup doesn't record
    // it twice.
    if (levels && !levels->DecidedResult() && LiveLevel()) levels->RecordWin();
    const LevelResultRecord* record = levels ? levels->DecidedResult() : nullptr;
    // Copied because the later handlers read it long after Initialize returns. With no record,
    // record_ keeps its initial values.
    if (record) record_ = *record;
    currentLevelNumber = record_.levelNumber;
    chunkSettings = levels ? levels->GetCurrentChunkSettings(currentLevelNumber + 1) : nullptr;
    int gems = record_.gems;
    if (Text* label = gemsValueLabel.Get()) label->SetText("+" + std::to_string(gems));
    if (GameObject* reward = gemsReward.Get()) {
        reward->SetActive(gems > 0);
        // The coins make room for the gems beside them.
        if (gems > 0)
            if (Text* coins = coinsValueLabel.Get())
                if (Transform* pill = coins->GetTransform()->Parent())
                    if (auto* rect = pill->GetGameObject()->GetComponent<RectTransform>())
                        rect->SetAnchoredPosition(rect->AnchoredPosition() - Vector2(100, 0));
    }

    ShopItemBase* item = nullptr;
    PlayerSkinShopItem* skin = nullptr;
    // An empty key skips the lookup, and an item of another type casts to null; either way skin
    // stays null.
    if (!record_.progressSkinKey.empty() && ShopManager::Instance()->TryGetShopItem(record_.progressSkinKey, item))
        skin = dynamic_cast<PlayerSkinShopItem*>(item);
    // Without a chunk there is no progress to show either. Every skin owned and none in
    // progress: nothing is left to win, and the popup says so.
    ShopManager::ItemList locked;
    allCollected_ = !skin && !ShopManager::Instance()->TryGetAll(ItemType::PlayerSkin, false, locked);
    bool allCollected = allCollected_;
    cannonShown_ = skin && chunkSettings && !record_.wasComplete;
    // The cannon and the percentage are hidden together; the name label stays only to carry the
    // all-collected text.
    if (!cannonShown_) {
        if (UiCannon* cannon = uiCannon.Get()) cannon->GetGameObject()->SetActive(false);
        if (Text* text = progressText.Get()) text->GetGameObject()->SetActive(false);
        if (Text* name = cannonNameLabel.Get()) {
            name->GetGameObject()->SetActive(allCollected);
            if (allCollected) name->SetText(AllCollectedText);
        }
    } else {
        if (Text* name = cannonNameLabel.Get()) name->SetText(skin->ShopItemName());
        if (UiCannon* cannon = uiCannon.Get()) cannon->Initialize(UiCannonSettings::Get(skin->UiCannonSettingsName()));
        if (UIProgressBar* bar = uiCannon ? uiCannon->ProgressBar() : nullptr) {
            bar->UpdateFill(ChunkFraction(chunkSettings, currentLevelNumber, false), true);
            // The handler holds its own Ref to the label and checks it on each call, so it doesn't
            // reach through the popup. The popup is passed just as the key that OnDestroy
            // unsubscribes with.
            Ref<Text> label = progressText;
            bar->OnFillValueChange.Subscribe(
                [label](float value) {
                    if (Text* t = label.Get()) t->SetText(Percent(value));
                },
                this);
            // The starting fill was set before the subscription, so the first text is worked out
            // by hand. With limits 0.25 and 0.75, a fill of 0.5 gives 0.25 / 0.5, or 50%; an empty
            // range reads 0%.
            if (Text* t = progressText.Get()) {
                float span = bar->maxFill - bar->minFill;
                t->SetText(Percent(span > 0 ? (bar->currentFill - bar->minFill) / span : 0));
            }
        }
    }
    if (Animator* a = animator.Get()) a->SetTrigger(ShowTrigger);
}

void WinScreen::OnDestroy() {
    if (UIProgressBar* bar = uiCannon ? uiCannon->ProgressBar() : nullptr) bar->OnFillValueChange.Unsubscribe(this);
    BasePopup::OnDestroy();
}

void WinScreen::UpdateProgressBar() {
    UiCannon* cannon = uiCannon.Get();
    UIProgressBar* bar = cannon ? cannon->ProgressBar() : nullptr;
    // Initialize deactivates the cannon when there is no progress to show, and this check then
    // leaves the bar alone.
    if (!cannon || !cannon->GetGameObject()->ActiveInHierarchy() || !cannon->Enabled() || !bar) return;
    bar->UpdateFill(ChunkFraction(chunkSettings, currentLevelNumber, true), false);
}

void WinScreen::ShowAnimationComplete() {
    // Without a coin image the popup's own position is used, so the event is raised either way.
    Vector3 from = coinImageTransform ? coinImageTransform->Position() : GetTransform()->Position();
    OnCoinsCollected.Raise(from);
    int n = currentLevelNumber + 1;
    Animator* a = animator.Get();
    // The prize was handed out with the win; the popup only shows it.
    if (record_.skinPrize) {
        if (a) a->SetTrigger(GivePrize);
        if (Trace::Enabled()) TraceEvent("skin_prize").Field("level", n);
    } else if (a) {
        a->SetTrigger(ShowNextButton);
    }
}

void WinScreen::NextButton_OnClick() {
    LevelsManager* levels = LevelsManager::Instance();
    // While the complete-game popup is open no change is pending yet, because NextLevel waits for
    // it to hide. The flag covers that gap, or a second click would open another popup.
    if (levels->IsLevelChangePending() || completePopupOpened_) return;
    if (record_.completedGame) {
        completePopupOpened_ = true;
        UiControlCallbacksInfo callbacks;
        // Captures nothing and looks the manager up again, since this popup or the manager may be
        // gone when it runs.
        callbacks.afterHideCallback.Add([](UiControl*) {
            if (LevelsManager* l = LevelsManager::InstanceIfExist()) l->NextLevel(false);
        });
        UiManager::Instance()->ShowScreen(UiScreenType::CompleteGamePopup, SceneShowType::SinglePopup, nullptr,
                                          callbacks, UiTransitionType::None, false);
        return;
    }
    levels->NextLevel(false);
}
