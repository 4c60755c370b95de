/*
 * Connects the cheat buttons to the running level while the screen is enabled and disconnects them
 * when it is disabled. Win and lose force a result only while none is decided, then hide the
 * screen; skip goes through LevelsManager instead.
 */
#include "screens/CheatScreen.h"

#include "gameplay/Level.h"
#include "progress/LevelsManager.h"

namespace {
// Null without a manager, without a current level, or when that level is not a Level.
Level* LiveLevel() {
    LevelsManager* levels = LevelsManager::InstanceIfExist();
    return levels ? dynamic_cast<Level*>(levels->CurrentLevel()) : nullptr;
}
}  // namespace

void CheatScreen::OnEnable() {
    if (Button* b = skipButton.Get()) skip_ = b->onClick.AddListener([this] { SkipButton_OnClick(); });
    if (Button* b = winButton.Get()) win_ = b->onClick.AddListener([this] { WinButton_OnClick(); });
    if (Button* b = loseButton.Get()) lose_ = b->onClick.AddListener([this] { LoseButton_OnClick(); });
    if (Button* b = closeButton.Get()) close_ = b->onClick.AddListener([this] { Hide(); });
}

void CheatScreen::OnDisable() {
    if (Button* b = skipButton.Get()) b->onClick.RemoveListener(skip_);
    if (Button* b = winButton.Get()) b->onClick.RemoveListener(win_);
    if (Button* b = loseButton.Get()) b->onClick.RemoveListener(lose_);
    if (Button* b = closeButton.Get()) b->onClick.RemoveListener(close_);
    BaseScreen::OnDisable();
}

void CheatScreen::SkipButton_OnClick() {
    // Passing false requests the advance as an ordinary one, not as a skip.
    if (LevelsManager* levels = LevelsManager::InstanceIfExist()) levels->NextLevel(false);
}

void CheatScreen::WinButton_OnClick() {
    // The check keeps a level from getting a second result.
    if (Level* level = LiveLevel(); level && !level->IsResultDecided()) level->Win();
    Hide();
}

void CheatScreen::LoseButton_OnClick() {
    if (Level* level = LiveLevel(); level && !level->IsResultDecided()) level->Lose();
    Hide();
}
