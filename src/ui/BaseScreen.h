#pragma once
// A screen: a UI control that knows its screen type. A popup is a screen with an optional
// close button that hides it.
#include "core/Enums.h"
#include "platform/ui/Selectable.h"
#include "ui/UiControl.h"

class BaseScreen : public UiControl {
public:
    UiScreenType screenType = UiScreenType::None;
    UiScreenType ScreenType() const { return screenType; }
};

class BasePopup : public BaseScreen {
public:
    Ref<Button> closeButton;

    void OnEnable() override;
    void OnDisable() override;
    virtual void CloseButton_OnClick();

private:
    UiListenerHandle closeListener_ = 0;
    Ref<Button> subscribedButton_;
};
