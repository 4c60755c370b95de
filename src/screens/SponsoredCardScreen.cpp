/*
 * Mirrors the local provider's countdown on the card and tells the provider how the card ended.
 * Initialize and Update both go through Refresh, which polls the remaining time. CloseCard and
 * OnDestroy share closed_, so one card sends either Close or Abort, not both.
 */
#include "screens/SponsoredCardScreen.h"

#include <cmath>

#include "platform/ads/RewardedVideo.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "ui/UIProgressBar.h"

void SponsoredCardScreen::Initialize(void* settings, const UiControlCallbacksInfo& callbacks) {
    BaseScreen::Initialize(settings, callbacks);
    if (Button* b = closeButton.Get()) b->onClick.AddListener([this] { CloseCard(); });
    if (Button* b = claimButton.Get()) {
        b->onClick.AddListener([this] { CloseCard(); });
        // Hidden by a zero scale while its object stays active; Refresh scales it back to 1 when
        // the countdown ends.
        b->GetTransform()->SetLocalScale(Vector3(0, 0, 1));
    }
    if (LocalRewardedVideo* local = RewardedVideo::Local())
        if (Text* label = placementLabel.Get()) label->SetText(local->CurrentPlacement());
    if (UIProgressBar* b = bar.Get()) {
        b->SetMinFill(0);
        b->SetMaxFill(1);
        b->UpdateFill(0, true);
    }
    Refresh();
}

void SponsoredCardScreen::Update() { Refresh(); }

void SponsoredCardScreen::Refresh() {
    LocalRewardedVideo* local = RewardedVideo::Local();
    if (!local || !local->IsShowing() || closed_) return;
    float remaining = local->Remaining();
    // With 2 of 5 seconds left the fill is 1 - 2/5 = 0.6. A countdown of zero counts as full,
    // which avoids dividing by it.
    if (UIProgressBar* b = bar.Get())
        b->UpdateFill(local->countdownSeconds > 0 ? 1 - remaining / local->countdownSeconds : 1, true);
    // Rounded up, so 0.2 s left still reads 1 s and the claim button waits for the real end.
    int seconds = static_cast<int>(std::ceil(remaining));
    if (seconds == shownSeconds_) return;  // the labels change once a second
    shownSeconds_ = seconds;
    if (Text* label = countdownLabel.Get())
        label->SetText(seconds > 0 ? "Reward in " + std::to_string(seconds) + " s" : std::string("Reward ready!"));
    if (seconds > 0) return;
    if (Text* hint = hintLabel.Get()) hint->GetGameObject()->SetActive(false);
    if (Button* b = claimButton.Get()) b->GetTransform()->SetLocalScale(Vector3(1, 1, 1));
}

void SponsoredCardScreen::CloseCard() {
    if (closed_) return;
    // Set first, so that neither another click nor OnDestroy reports again.
    closed_ = true;
    if (LocalRewardedVideo* local = RewardedVideo::Local()) local->Close();
    Hide();
}

void SponsoredCardScreen::OnDestroy() {
    if (!closed_)
        if (LocalRewardedVideo* local = RewardedVideo::Local()) local->Abort();
    BaseScreen::OnDestroy();
}
