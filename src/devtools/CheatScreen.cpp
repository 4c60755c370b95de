/*
 * Connects the buttons of a cheat window to the level being played. The builder, registered under
 * the class name, finds the buttons by path; enabling the screen subscribes to their clicks, and
 * disabling it removes them by the handles kept in between. Win and Lose look the level up at each
 * click, so no level pointer is held here.
 */
#include "devtools/CheatScreen.h"

#include <string>

#include "content/ScreenTemplates.h"
#include "gameplay/Level.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "progress/LevelsManager.h"

namespace {
// Null when there is no manager, no current level, or one that is not a Level.
Level* LiveLevel() {
    LevelsManager* levels = LevelsManager::InstanceIfExist();
    return levels ? dynamic_cast<Level*>(levels->CurrentLevel()) : nullptr;
}

// The path may name the button's object or a parent of it. A wrong path is logged and gives an
// empty Ref, which the screen skips when subscribing.
Ref<Button> FindButton(GameObject& root, const char* path) {
    Transform* t = root.GetTransform()->Find(path);
    Button* button = t ? t->GetGameObject()->GetComponent<Button>() : nullptr;
    if (t && !button) button = t->GetGameObject()->GetComponentInChildren<Button>(true);
    if (!t) Log::Warning(std::string("Screen '") + root.Name() + "' has no widget '" + path + "'");
    return Ref<Button>(button);
}

BaseScreen* BuildCheatScreen(GameObject& root) {
    CheatScreen* s = root.AddComponent<CheatScreen>();
    s->winButton = FindButton(root, "Window/Win");
    s->loseButton = FindButton(root, "Window/Lose");
    s->skipButton = FindButton(root, "Window/Skip");
    s->closeButton = FindButton(root, "Window/Close");
    return s;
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
    if (LevelsManager* levels = LevelsManager::InstanceIfExist()) levels->NextLevel(false);
}

void CheatScreen::WinButton_OnClick() {
    // A level that already has its result is left alone, so a late click cannot decide it twice;
    // the screen hides either way.
    if (Level* level = LiveLevel(); level && !level->IsResultDecided()) level->Win();
    Hide();
}

void CheatScreen::LoseButton_OnClick() {
    if (Level* level = LiveLevel(); level && !level->IsResultDecided()) level->Lose();
    Hide();
}

void RegisterCheatScreen() { RegisterScreenComponent("CheatScreen", BuildCheatScreen); }
