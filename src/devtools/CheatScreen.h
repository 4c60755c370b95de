#pragma once
// A developer screen (only with --cheats): win, lose or skip the current level. The game
// screen's cheat button opens it by its screen type; the application root registers its class.
#include "platform/ui/UiEvent.h"
#include "ui/BaseScreen.h"

class CheatScreen : public BaseScreen {
public:
    Ref<Button> skipButton;
    Ref<Button> winButton;
    Ref<Button> loseButton;
    Ref<Button> closeButton;

    void OnEnable() override;
    void OnDisable() override;
    void SkipButton_OnClick();
    void WinButton_OnClick();
    void LoseButton_OnClick();

private:
    UiListenerHandle skip_ = 0, win_ = 0, lose_ = 0, close_ = 0;
};

// Registers the class "CheatScreen" for content/screens/CheatScreen.json (before the screen
// files are read; again is harmless).
void RegisterCheatScreen();
