#pragma once
// The lose popup: replay the level, skip it, or skip it for gems (the level then counts as
// cleared on the chunk map instead of skipped).
#include <string>

#include "platform/reactive/Disposable.h"
#include "platform/ui/UiEvent.h"
#include "ui/BaseScreen.h"

class Animator;
class Text;

class LoseScreen : public BaseScreen {
public:
    static inline const std::string Appear = "Appear";
    static inline const std::string Disappear = "Disappear";

    Ref<Button> replayButton;
    Ref<Button> skipButton;
    Ref<Animator> animator;      // optional
    Ref<Button> gemSkipButton;   // optional
    Ref<Text> gemSkipCostLabel;  // optional: the gem price

    void Initialize(void* settings, const UiControlCallbacksInfo& callbacks) override;
    void Show() override;
    void Hide() override;
    using UiControl::Hide;
    using UiControl::Show;
    void SkipButton_OnClick();
    void GemSkipButton_OnClick();
    void ReplayButton_OnClick();
    void OnDestroy() override;

private:
    // The skip's reports and advance; a gem skip does not list the level as skipped.
    void Skip(bool listAsSkipped);
    void UpdateGemSkip(int gems);
    DisposablePtr gemsSubscription_;
};
