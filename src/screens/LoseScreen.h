/*
 * Declares a popup that fires an animator trigger whenever it is shown or hidden and gives each of
 * its two buttons a handler.
 */
#pragma once
// The lose popup: replay the level or skip it.
#include <string>

#include "platform/ui/UiEvent.h"
#include "ui/BaseScreen.h"

class Animator;

class LoseScreen : public BaseScreen {
public:
    static inline const std::string Appear = "Appear";
    static inline const std::string Disappear = "Disappear";

    Ref<Button> replayButton;
    Ref<Button> skipButton;
    Ref<Animator> animator;  // optional

    void Initialize(void* settings, const UiControlCallbacksInfo& callbacks) override;
    // These overrides would hide the base class's other overloads, which the using lines below
    // bring back.
    void Show() override;
    void Hide() override;
    using UiControl::Hide;
    using UiControl::Show;
    void SkipButton_OnClick();
    void ReplayButton_OnClick();
};
