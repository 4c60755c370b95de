/*
 * Connects a popup's close button to Hide while the popup is enabled.
 */
#include "ui/BaseScreen.h"

void BasePopup::OnEnable() {
    if (Button* b = closeButton.Get()) {
        closeListener_ = b->onClick.AddListener([this] { CloseButton_OnClick(); });
        // Remembered separately so OnDisable removes the listener from this button even if
        // closeButton is reassigned meanwhile.
        subscribedButton_ = closeButton;
    }
}

void BasePopup::OnDisable() {
    BaseScreen::OnDisable();
    if (Button* b = subscribedButton_.Get()) b->onClick.RemoveListener(closeListener_);
    subscribedButton_.Reset();
    closeListener_ = 0;
}

void BasePopup::CloseButton_OnClick() { Hide(); }
