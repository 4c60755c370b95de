/*
 * Shows one shop item and turns taps into a selection or a purchase request. Initialize sets the
 * look, the icons and the video block from the item; OnClick then selects an open item or passes a
 * locked one to the tab. Select raises a static event shared by all cells, while Unselect is
 * silent, so listeners hear only of new selections.
 */
#include "shop/ui/ShopScreenCell.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Selectable.h"
#include "shop/RewardedPlacements.h"
#include "shop/ShopItemBase.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopScreenTab.h"
#include "tween/MTweenAnimation.h"

Event<ShopScreenCell*>& ShopScreenCell::OnSelected() {
    static Event<ShopScreenCell*> event;
    return event;
}

ShopScreenCell::IconPainter& ShopScreenCell::Painter() {
    static IconPainter painter;
    return painter;
}

void ShopScreenCell::Awake() {
    if (selectButton) selectButton->OnClick().AddListener([this] { OnClick(); });
}

void ShopScreenCell::Initialize(ShopItemBase* shopItem, ShopScreenTab* tab) {
    ShopItem = shopItem;
    SetIsOpened(shopItem && shopItem->IsOpen());
    if (showAnimation) showAnimation->SetBeginState();
    if (rouletteSelectAnimation) rouletteSelectAnimation->SetBeginState();
    shownIcon = shopItem ? shopItem->OpenIcon() : std::string();
    videoUnavailable = false;
    // Only a locked item with a video cost can be blocked; an open one stays selectable whether or
    // not its placement is available.
    if (shopItem && !shopItem->IsOpen())
        if (RewardedVideoCostValue* video = ShopManager::Instance()->VideoCostOf(shopItem))
            videoUnavailable = !RewardedPlacements::IsAvailable(video->AdRewardedPlace());
    if (videoUnavailable && selectButton) selectButton->SetInteractable(false);
    for (GameObject* image : {openIconImage, closeIconImage}) {
        if (!image) continue;
        // A cell initialised again draws its new icon alone.
        Transform* holder = image->GetTransform();
        // Children are removed from the last to the first, so the remaining indices stay valid
        // even if a child leaves the holder at once.
        for (int i = holder->ChildCount() - 1; i >= 0; --i) Destroy(holder->GetChild(i)->GetGameObject());
        if (shopItem && Painter()) Painter()(image, *shopItem, image == openIconImage);
    }
    Tab = tab;
}

void ShopScreenCell::SetIsOpened(bool value) {
    if (iconImageEnable) iconImageEnable->SetActive(value);
    if (iconImageDisable) iconImageDisable->SetActive(!value);
}

void ShopScreenCell::SetIsInteractable(bool value) {
    // A page enabling all its cells again, as after a roulette, must not revive a cell whose video
    // is unavailable.
    if (selectButton) selectButton->SetInteractable(value && !videoUnavailable);
}

void ShopScreenCell::OnClick() {
    if (!ShopItem) return;
    if (ShopItem->IsOpen())
        Select(true);
    else if (Tab)
        Tab->OnLockedCellClick(this);
}

void ShopScreenCell::Select(bool immediately) {
    // Selecting a selected cell raises nothing; a caller that needs the event again must call
    // Unselect first.
    if (isSelected) return;
    isSelected = true;
    if (showAnimation) {
        if (immediately)
            showAnimation->SetEndState();
        else
            showAnimation->PlayForwardFromStart();
    }
    // Raised last, so that listeners find isSelected and the mark already up to date.
    OnSelected().Raise(this);
}

void ShopScreenCell::Unselect(bool immediately) {
    if (!isSelected) return;
    isSelected = false;
    if (showAnimation) {
        if (immediately)
            showAnimation->SetBeginState();
        else
            showAnimation->PlayBackward();
    }
}

void ShopScreenCell::SelectRoulette() {
    if (rouletteSelectAnimation) rouletteSelectAnimation->SetEndState();
}

void ShopScreenCell::UnselectRoulette() {
    if (rouletteSelectAnimation) rouletteSelectAnimation->SetBeginState();
}

void ShopScreenCell::PlaySkinOpen() {
    if (skinOpenAnimation) skinOpenAnimation->SetEndState();
    if (skinOpenEffect) skinOpenEffect->Play();
}
