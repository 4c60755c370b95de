/*
 * Runs the in-game screen: pointer gestures become PlayInput events, and the level's progress,
 * score and result drive the bar, the score panel and the popups. SwitchScreenState is the one
 * place that changes the state and fires the matching animator trigger. Replay and pause listeners
 * last from Initialize to OnDestroy, while the shop and cheat buttons and the level, result and
 * coin events are paired between OnEnable and OnDisable. LevelsManagerOnLevelCreated moves the
 * progress and score subscriptions from the old level to the new one.
 */
#include "screens/GameScreen.h"

#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "gameplay/Cannon.h"
#include "gameplay/Level.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelsManager.h"
#include "progress/MiniMap.h"
#include "progress/StatisticsManager.h"
#include "screens/WinScreen.h"
#include "ui/UICollectEffect.h"
#include "ui/UIProgressBar.h"
#include "ui/UIValueCounter.h"
#include "ui/UiManager.h"
#include "util/CommonUtility.h"

namespace {
// Shared by all instances, so the choice survives the screen being rebuilt. The button reads it in
// Initialize, so a change does not alter a screen already set up.
bool cheatsEnabled = false;
Vector3 PointOf(const PointerEventData& e) { return Vector3(e.position.x, e.position.y, 0); }
}  // namespace

LevelFraming::PlayArea GameScreen::PlayArea() { return PlayInput::Area(); }

// Static, so it looks up the active game screen at each call instead of relying on one instance.
// Both outputs are written only after every part is found; on false they are left untouched.
bool GameScreen::MeasureLayout(float& hudBottom, float& scale) {
    BaseScreen* live = nullptr;
    if (UiManager* ui = UiManager::InstanceIfExist()) ui->TryGetActiveScreen(UiScreenType::GameScreen, live);
    if (!live) return false;
    Canvas* canvas = live->GetComponent<Canvas>();
    RectTransform* root = live->GetComponent<RectTransform>();
    Transform* bar = live->GetTransform()->Find("SafeArea/TopBar");
    RectTransform* barRect = bar ? bar->GetGameObject()->GetComponent<RectTransform>() : nullptr;
    if (!canvas || !root || !barRect) return false;
    scale = canvas->ScaleFactor();
    Vector3 corners[4];
    barRect->GetWorldCorners(corners);
    // In the canvas root's own units the root's centre is the origin.
    Vector3 local = root->GetTransform()->InverseTransformPoint(corners[0]);
    // Adding half the root's height turns a height from the centre into one from the bottom edge,
    // and the scale turns canvas units into pixels. With a root 1920 high, a corner at 760 and a
    // scale of 0.5, the result is (760 + 960) * 0.5 = 860.
    hudBottom = (local.y + root->Size().y * 0.5f) * scale;
    return true;
}

void GameScreen::SetCheatsEnabled(bool enabled) { cheatsEnabled = enabled; }
bool GameScreen::CheatsEnabled() { return cheatsEnabled; }

void GameScreen::Initialize(void* settings, const UiControlCallbacksInfo& callbacks) {
    BaseScreen::Initialize(settings, callbacks);
    PlayInput::SetLayoutMeasure(&GameScreen::MeasureLayout);
    StatisticsManager* stats = StatisticsManager::Instance();
    // Takes the shown balance, not the stored one, so coins still held back for a flight are not
    // counted early.
    if (UIValueCounter* counter = coinsCounter.Get()) counter->SetValue(stats->ShownBalance(ItemType::Coins));

    int levelNumber = stats->CurrentLevelNumber().Value();
    // On the first level the hint appears at once. On later levels it waits for a delay, which
    // HideMiniHelp cancels if the player acts first.
    if (levelNumber == 0) {
        if (Animator* hint = minihelpAnimator.Get()) hint->SetTrigger(ShowTrigger);
    } else {
        // The delayed call checks this Ref when it runs, so it does nothing if the screen has gone
        // by then.
        Ref<GameScreen> self(this);
        showMiniHelpTween = Tweens::DelayedCall(
            5,
            [self] {
                GameScreen* s = self.Get();
                if (!s) return;
                // The call has fired, so its handle is dropped and later cleanup finds nothing to
                // kill.
                s->showMiniHelpTween = Tween();
                if (Animator* hint = s->minihelpAnimator.Get()) hint->SetTrigger(ShowTrigger);
            },
            /*ignoreTimeScale*/ true);
    }

    // Starts hidden; Level_OnScoreChange shows it when the score leaves zero.
    if (UiControl* score = scoreRoot.Get()) score->HideImmediately();
    if (Button* replay = replayButton.Get())
        replayListener_ = replay->onClick.AddListener([this] { ReplayButton_OnClick(); });
    if (Button* pause = pauseButton.Get())
        pauseListener_ = pause->onClick.AddListener([this] { PauseButton_OnClick(); });
    // The stored number starts at 0, so 0 reads as "Level 1". The saturating add keeps the largest
    // integer from overflowing.
    if (Text* label = levelLabel.Get())
        label->SetText("Level " + std::to_string(CommonUtility::SaturatingAdd(levelNumber, 1)));
    if (MiniMap* map = miniMap.Get())
        if (LevelsManager* levels = LevelsManager::InstanceIfExist()) map->Initialize(levels->GetMiniMapSettings());
    if (Button* cheat = cheatButton.Get()) cheat->GetGameObject()->SetActive(cheatsEnabled);
}

void GameScreen::Show() {
    BaseScreen::Show();
    SwitchScreenState(ScreenState::Main);
}

void GameScreen::OnEnable() {
    if (LevelsManager* levels = LevelsManager::InstanceIfExist())
        levels->OnLevelCreated.Subscribe(this, &GameScreen::LevelsManagerOnLevelCreated);
    Level::OnLevelResult.Subscribe(this, &GameScreen::Level_OnLevelResult);
    if (Button* shop = shopButton.Get()) {
        shopListener_ = shop->onClick.AddListener([this] { ShopButton_OnClick(); });
        // Remembers which button got the listener, so OnDisable removes it from that one even if
        // shopButton has been reassigned.
        shopSubscribed_ = shopButton;
    }
    if (Button* cheat = cheatButton.Get()) {
        cheatListener_ = cheat->onClick.AddListener([this] { CheatButton_OnClick(); });
        cheatSubscribed_ = cheatButton;
    }
    WinScreen::OnCoinsCollected.Subscribe(this, &GameScreen::WinScreen_OnCoinsCollected);
}

void GameScreen::OnDisable() {
    // Runs at the moment of a destroy request too: the old screen never hears the new level.
    if (LevelsManager* levels = LevelsManager::InstanceIfExist()) levels->OnLevelCreated.Unsubscribe(this);
    Level::OnLevelResult.Unsubscribe(this);
    if (Button* shop = shopSubscribed_.Get()) shop->onClick.RemoveListener(shopListener_);
    if (Button* cheat = cheatSubscribed_.Get()) cheat->onClick.RemoveListener(cheatListener_);
    shopSubscribed_.Reset();
    cheatSubscribed_.Reset();
    WinScreen::OnCoinsCollected.Unsubscribe(this);
    // Ends the level's own progress and score subscriptions, which are made per level and not in
    // OnEnable.
    DropLevel();
    BaseScreen::OnDisable();
}

void GameScreen::OnDestroy() {
    if (showMiniHelpTween.IsActive()) showMiniHelpTween.Kill();
    showMiniHelpTween = Tween();
    // The pulse is built with auto-kill off, so it stays alive after finishing and has to be
    // killed here; it scales the score text's transform.
    if (scoreTextSequence.IsActive()) scoreTextSequence.Kill();
    scoreTextSequence = Sequence();
    if (Button* replay = replayButton.Get()) replay->onClick.RemoveListener(replayListener_);
    if (Button* pause = pauseButton.Get()) pause->onClick.RemoveListener(pauseListener_);
    BaseScreen::OnDestroy();
}

// Can be called with no level held. If the level has already been destroyed, Get gives null and
// only the reference is cleared.
void GameScreen::DropLevel() {
    if (Level* level = level_.Get()) {
        level->OnProgressChange.Unsubscribe(this);
        level->OnScoreChange.Unsubscribe(this);
    }
    level_.Reset();
}

// ---- states ---------------------------------------------------------------------------------

void GameScreen::SwitchScreenState(ScreenState state) {
    // Repeating the current state does nothing, so each new drag or tap during play does not fire
    // the Game trigger again.
    if (state == currentScreenState) return;
    currentScreenState = state;
    if (Trace::Enabled()) TraceEvent("game_screen_state").Field("state", ToString(state));
    Animator* look = animator.Get();
    switch (state) {
        case ScreenState::Main:
            if (look) look->SetTrigger(MainTrigger);
            break;
        case ScreenState::Game:
            // Play and the shop both count as the first tap. Calling this on every entry is fine,
            // since SetIsFirstTap ignores repeats.
            StatisticsManager::Instance()->SetIsFirstTap(true);
            if (look) look->SetTrigger(GameTrigger);
            break;
        case ScreenState::Shop:
            StatisticsManager::Instance()->SetIsFirstTap(true);
            if (look) look->SetTrigger(ShopTrigger);
            break;
        case ScreenState::Win:
            if (look) look->SetTrigger(Win);
            break;
        case ScreenState::Lose:
            if (look) look->SetTrigger(Lose);
            break;
        case ScreenState::None:
            break;
    }
}

// ---- pointer --------------------------------------------------------------------------------

void GameScreen::HideMiniHelp() {
    if (Animator* hint = minihelpAnimator.Get()) {
        // A show trigger that is still pending is cleared first, or it could bring the hint back
        // after the hide.
        hint->ResetTrigger(ShowTrigger);
        hint->SetTrigger(HideTrigger);
    }
    // Stops the delayed hint from appearing in the middle of play.
    if (showMiniHelpTween.IsActive()) showMiniHelpTween.Kill();
    showMiniHelpTween = Tween();
}

void GameScreen::OnBeginDrag(PointerEventData& e) {
    // Decided once, when the drag starts, and kept to its end. If input is switched off midway,
    // the moves and the end still go out, so listeners that heard a begin also hear its end; a
    // drag begun while input was off stays ignored even if input comes on.
    pressAccepted_ = PlayInput::Enabled();
    if (!pressAccepted_) return;
    HideMiniHelp();
    SwitchScreenState(ScreenState::Game);
    PlayInput::OnBeginDragPosition.Raise(PointOf(e));
}

void GameScreen::OnDrag(PointerEventData& e) {
    if (pressAccepted_) PlayInput::OnPositionChange.Raise(PointOf(e));
}

void GameScreen::OnEndDrag(PointerEventData& e) {
    if (!pressAccepted_) return;
    // Cleared so that a move arriving before the next begin is ignored.
    pressAccepted_ = false;
    if (Trace::Enabled()) TraceEvent("screen_pointer").Field("kind", "end_drag").Field("id", e.pointerId);
    PlayInput::OnEndDragPosition.Raise(PointOf(e));
}

void GameScreen::OnPointerClick(PointerEventData& e) {
    if (e.dragging) return;  // a drag's release is its end, not a tap
    if (!PlayInput::Enabled()) return;
    if (Trace::Enabled()) TraceEvent("screen_pointer").Field("kind", "tap").Field("id", e.pointerId);
    SwitchScreenState(ScreenState::Game);
    HideMiniHelp();
    // A tap raises the end event with no begin before it, so listeners must accept an end on its
    // own.
    PlayInput::OnEndDragPosition.Raise(PointOf(e));
}

// ---- level ----------------------------------------------------------------------------------

void GameScreen::LevelsManagerOnLevelCreated(Level* level) {
    // The old level is let go before anything else, so its late events cannot move the new level's
    // bar or score. This and the bar reset also happen when the new level is null.
    DropLevel();
    if (UIProgressBar* bar = uiProgressBar.Get()) bar->UpdateFill(0, true);
    if (!level) return;
    level_ = Ref<Level>(level);
    FitHintToLevel(level);
    level->OnProgressChange.Subscribe(this, &GameScreen::Level_OnProgressChange);
    level->OnScoreChange.Subscribe(this, &GameScreen::Level_OnScoreChange);
}

// The hint stands just above the cannon wherever the framing put it, and says what the level's
// input does.
void GameScreen::FitHintToLevel(Level* level) {
    // Set before the checks below, so the wording is right even when the position cannot be worked
    // out.
    if (Text* text = minihelpText.Get()) text->SetText(level->IsNonStop() ? NonStopHint : AimHint);
    Cannon* cannon = level->cannon.Get();
    // Found by its path in the layout; if the node is renamed or moved, the hint keeps its old
    // position.
    Transform* hint = GetTransform()->Find("SafeArea/Hint");
    RectTransform* rt = hint ? hint->GetGameObject()->GetComponent<RectTransform>() : nullptr;
    Canvas* canvas = GetComponent<Canvas>();
    if (!cannon || !rt || !canvas) return;
    // Uses the cannon's own transform when it has no separate root.
    Transform* root = cannon->RootTransform() ? cannon->RootTransform() : cannon->GetTransform();
    Vector3 onScreen = GameManager::WorldToScreenPoint(root->Position());
    float scale = canvas->ScaleFactor();
    // Guards the division below; written this way it also rejects a NaN scale.
    if (!(scale > 0)) return;
    // Takes the pixel height above the safe area's bottom and converts it to canvas units. A
    // cannon at 500 with the safe area starting at 50 and a scale of 0.5 gives (500 - 50) / 0.5 =
    // 900, plus the HintAboveCannon gap. Only the height changes; the hint keeps its x.
    float y = (onScreen.y - Screen::SafeArea().y) / scale + HintAboveCannon;
    rt->SetAnchoredPosition(Vector2(rt->AnchoredPosition().x, y));
}

void GameScreen::HideScore() {
    if (UiControl* panel = scoreRoot.Get())
        if (!panel->IsHidden()) panel->Hide();
}

void GameScreen::Level_OnProgressChange(float progress) {
    if (UIProgressBar* bar = uiProgressBar.Get()) bar->UpdateFill(progress, false);
}

void GameScreen::Level_OnScoreChange(int previous, int current) {
    // A score of zero leaves the old text in place, so the panel does not flash a 0 as it hides.
    if (current != 0) {
        if (Text* text = scoreText.Get()) {
            text->SetText(std::to_string(current));
            // The pulse is built once, growing to 1.15 and back to 1, and kept for reuse because
            // auto-kill is off.
            if (!scoreTextSequence.IsActive()) {
                Transform* t = text->GetTransform();
                scoreTextSequence = Tweens::CreateSequence();
                scoreTextSequence.Append(Tweens::Scale(t, 1.15f, 0.05f))
                    .Append(Tweens::Scale(t, 1.0f, 0.05f))
                    .SetAutoKill(false);
            } else if (scoreTextSequence.IsComplete()) {
                // A finished pulse starts again from the beginning.
                scoreTextSequence.Restart();
            } else {
                // A pulse still under way simply runs on, so quick score changes do not keep
                // jerking the text back to its start.
                scoreTextSequence.Play();
            }
        }
    }
    UiControl* panel = scoreRoot.Get();
    if (!panel) return;
    // Only crossings of zero move the panel: 0 to 3 shows it, 3 to 5 changes just the text, and 5
    // to 0 hides it.
    if (previous == 0 && current != 0)
        panel->Show();
    else if (previous != 0 && current == 0)
        panel->Hide();
}

void GameScreen::Level_OnLevelResult(bool win) {
    HideScore();  // the combo never shows over a popup
    UiManager* ui = UiManager::Instance();
    ui->ShowScreen(win ? UiScreenType::WinPopup : UiScreenType::LosePopup, SceneShowType::SinglePopup, nullptr, {},
                   UiTransitionType::None, false);
    SwitchScreenState(win ? ScreenState::Win : ScreenState::Lose);
}

// ---- buttons --------------------------------------------------------------------------------

void GameScreen::ShopButton_OnClick() {
    HideScore();
    SwitchScreenState(ScreenState::Shop);
    UiControlCallbacksInfo callbacks;
    Ref<GameScreen> self(this);
    // Closing the shop returns the screen to Main whatever state it was in before opening. The
    // callback runs before the popup hides and checks the Ref, since the screen may have gone
    // while the shop was open.
    callbacks.beforeHideCallback.Add([self](UiControl*) {
        if (GameScreen* s = self.Get()) s->SwitchScreenState(ScreenState::Main);
    });
    UiManager::Instance()->ShowScreen(UiScreenType::ShopPopup, SceneShowType::SinglePopup, nullptr, callbacks,
                                      UiTransitionType::None, false);
}

void GameScreen::PauseButton_OnClick() {
    // Only a level in play pauses: after its result the result popup is the way on.
    Level* level = level_.Get();
    if (!level || level->IsResultDecided()) return;
    UiManager::Instance()->ShowScreen(UiScreenType::PausePopup, SceneShowType::SinglePopup, nullptr, {},
                                      UiTransitionType::None, false);
}

void GameScreen::ReplayButton_OnClick() {
    // Read before ReplayLevel runs, so both events describe the level being left; the added one
    // makes the count start from 1 if the played number starts from 0.
    int n = LevelsManager::Instance()->PlayedLevelNumber() + 1;
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelReplay, n);
    analytics->SendFBEvent(AnalyticKeys::LevelReplay, {{Params::Value, n}});
    LevelsManager::Instance()->ReplayLevel();
}

void GameScreen::CheatButton_OnClick() {
    // Opened as Additive, unlike the result, shop and pause popups, which use SinglePopup.
    UiManager::Instance()->ShowScreen(UiScreenType::CheatScreen, SceneShowType::Additive, nullptr, {},
                                      UiTransitionType::None, false);
}

void GameScreen::WinScreen_OnCoinsCollected(Vector3 position) {
    UICollectEffect* effect = coinsCollectEffect.Get();
    LevelsManager* levels = LevelsManager::InstanceIfExist();
    // The cast gives null both when there is no current level and when it is not a Level; in
    // either case no effect starts.
    Level* level = levels ? dynamic_cast<Level*>(levels->CurrentLevel()) : nullptr;
    if (!effect || !level) return;
    // Starts only the collect effect, using the level's reward as its amount; the coin balance is
    // not changed here.
    effect->Collect(10, level->RewardedCoinsOnLevel(), position, nullptr);
}
