#pragma once
// The full screen over the level while it is played: its pointer input is republished as
// PlayInput's three class-wide drag events (screen pixels, z = 0) that the level listens to. It
// also shows the level number, the progress bar, the combo score, the coins, the chunk map, the
// replay and shop buttons and the aiming hint, and opens the win, lose and shop popups.
#include <string>

#include "core/Enums.h"
#include "gameplay/LevelFraming.h"
#include "gameplay/PlayInput.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiEvent.h"
#include "ui/BaseScreen.h"

class Animator;
class Level;
class MiniMap;
class Text;
class UICollectEffect;
class UIProgressBar;
class UIValueCounter;

class GameScreen : public BaseScreen,
                   public IDragHandler,
                   public IBeginDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler {
public:
    static inline const std::string ShowTrigger = "Show";
    static inline const std::string HideTrigger = "Hide";
    static inline const std::string GameTrigger = "Game";
    static inline const std::string MainTrigger = "Main";
    static inline const std::string ShopTrigger = "Shop";
    static inline const std::string Lose = "Lose";
    static inline const std::string Win = "Win";

    Ref<UIValueCounter> coinsCounter;
    Ref<UICollectEffect> coinsCollectEffect;
    Ref<Animator> animator;
    Ref<Text> levelLabel;
    Ref<Button> replayButton;
    Ref<Button> shopButton;
    Ref<Button> pauseButton;  // opens the pause popup
    Ref<UIProgressBar> uiProgressBar;
    Ref<Animator> minihelpAnimator;
    Ref<Text> minihelpText;  // the hint's words: what the level's input does
    Ref<UiControl> scoreRoot;
    Ref<Text> scoreText;
    Ref<MiniMap> miniMap;
    Ref<Button> cheatButton;  // shown only when cheats are on (--cheats)
    Tween showMiniHelpTween;
    Sequence scoreTextSequence;
    ScreenState currentScreenState = ScreenState::None;

    UIValueCounter* CoinsCounter() const { return coinsCounter.Get(); }
    ScreenState CurrentScreenState() const { return currentScreenState; }

    void Initialize(void* settings, const UiControlCallbacksInfo& callbacks) override;
    void Show() override;
    using UiControl::Show;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void SwitchScreenState(ScreenState state);

    // The part of the screen the level may fill: PlayInput::Area, which reads the live game
    // screen's layout through MeasureLayout (registered by the first game screen initialised).
    static LevelFraming::PlayArea PlayArea();
    // The live game screen's top bar bottom edge (pixels from the bottom) and canvas scale;
    // false when none is shown.
    static bool MeasureLayout(float& hudBottom, float& scale);
    // The hint stands this far (reference units) above the cannon, clear of it and its label.
    static constexpr float HintAboveCannon = 96;
    static inline const std::string AimHint = "Drag to aim, release to fire";
    static inline const std::string NonStopHint = "Hold to fire nonstop, drag to aim";

    // Whether the cheat button is offered (set once from the command line).
    static void SetCheatsEnabled(bool enabled);
    static bool CheatsEnabled();

private:
    void LevelsManagerOnLevelCreated(Level* level);
    void Level_OnLevelResult(bool win);
    void Level_OnProgressChange(float progress);
    void Level_OnScoreChange(int previous, int current);
    void ShopButton_OnClick();
    void PauseButton_OnClick();
    void ReplayButton_OnClick();
    void CheatButton_OnClick();
    void WinScreen_OnCoinsCollected(Vector3 position);
    void HideMiniHelp();
    void DropLevel();
    void FitHintToLevel(Level* level);
    void HideScore();

    Ref<Level> level_;
    bool pressAccepted_ = false;  // this press began while aiming input was on
    UiListenerHandle shopListener_ = 0;
    UiListenerHandle replayListener_ = 0;
    UiListenerHandle cheatListener_ = 0;
    UiListenerHandle pauseListener_ = 0;
    Ref<Button> shopSubscribed_;
    Ref<Button> cheatSubscribed_;
};
