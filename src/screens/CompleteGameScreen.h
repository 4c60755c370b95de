#pragma once
// The popup shown once when the whole level list has been completed; closing it hides it, and
// its opener's after-hide callback advances the level sequence.
#include "ui/BaseScreen.h"

class CompleteGameScreen : public BasePopup {
public:
    void CloseButton_OnClick() override { BasePopup::CloseButton_OnClick(); }
};
