#pragma once
// The local rewarded-video provider's full-screen "sponsored" card: a countdown, then a claim
// button. Closing it (either button) tells the provider, which pays only once the countdown
// has run out; a card that goes away any other way (replaced by another screen) is a skip.
#include <string>

#include "platform/ui/UiEvent.h"
#include "ui/BaseScreen.h"

class Text;
class UIProgressBar;

class SponsoredCardScreen : public BaseScreen {
public:
    Ref<Button> closeButton;
    Ref<Button> claimButton;
    Ref<Text> countdownLabel;
    Ref<Text> hintLabel;
    Ref<Text> placementLabel;
    Ref<UIProgressBar> bar;

    void Initialize(void* settings, const UiControlCallbacksInfo& callbacks) override;
    void Update() override;
    void OnDestroy() override;
    void CloseCard();

private:
    void Refresh();
    int shownSeconds_ = -1;
    bool closed_ = false;
};
