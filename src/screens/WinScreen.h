#pragma once
// The win popup: the level's coin reward, the skin in progress filling up with each won level of
// the chunk (and handed out at the chunk's last level), and the next buttons.
#include <string>

#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/ui/UiEvent.h"
#include "progress/LevelsManager.h"
#include "ui/BaseScreen.h"

class Animator;
class LevelChunkSettings;
class Text;
class UIProgressBar;
class UiCannon;

class WinScreen : public BasePopup {
public:
    static inline const std::string AllCollectedText = "All collected!";
    static inline Event<Vector3> OnCoinsCollected;
    static inline const std::string GivePrize = "GivePrize";
    static inline const std::string ShowNextButton = "ShowNextButton";
    static inline const std::string ShowTrigger = "Show";

    Ref<Button> nextButton;
    Ref<Button> getButton;
    Ref<UiCannon> uiCannon;  // the picture of the skin in progress, with its progress bar
    Ref<Text> progressText;
    Ref<Animator> animator;
    Ref<Text> cannonNameLabel;
    Ref<Transform> coinImageTransform;
    Ref<Text> coinsValueLabel;
    Ref<Text> gemsValueLabel;    // optional: a bonus level's gems, "+{0}"
    Ref<GameObject> gemsReward;  // optional: shown beside the coins when the level pays gems
    int currentLevelNumber = 0;
    const LevelChunkSettings* chunkSettings = nullptr;

    void Initialize(void* settings, const UiControlCallbacksInfo& callbacks) override;
    void OnDestroy() override;
    // Called by the popup's animation.
    void UpdateProgressBar();
    void ShowAnimationComplete();
    void NextButton_OnClick();

    // Skin progress before (false) or after (true) the won level of a chunk; 0 without a chunk.
    static float ChunkFraction(const LevelChunkSettings* chunk, int levelNumber, bool after);

private:
    LevelResultRecord record_;
    bool completePopupOpened_ = false;
    bool allCollected_ = false;
    bool cannonShown_ = false;
    UiListenerHandle nextListener_ = 0, getListener_ = 0;
};
