/*
 * Turns a tap on a tab button into one static event that carries the button's item type, so a
 * listener subscribes once for all buttons.
 */
#include "shop/ui/ShopScreenTabButton.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "shop/ShopManager.h"
#include "tween/MTweenAnimation.h"

Event<ItemType>& ShopScreenTabButton::OnClick() {
    static Event<ItemType> event;
    return event;
}

void ShopScreenTabButton::Awake() {
    // The type is read at the tap, not captured here, so Initialize may run after Awake.
    if (button) button->OnClick().AddListener([this] { OnClick().Raise(itemType); });
}

void ShopScreenTabButton::Initialize(ItemType type) {
    itemType = type;
    for (const ButtonInfo& info : buttonInfos) {
        if (info.itemType != type) continue;
        if (label) label->SetText(info.labelText);
        return;
    }
    // Reached when no entry matches: the type is already stored, but the label keeps its old text.
    Log::Error(std::string("No ButtonInfo with type \"") + ToString(type) + "\"");
}

void ShopScreenTabButton::SetActive(bool value) {
    if (activeRoot) activeRoot->SetActive(value);
    if (inactiveRoot) inactiveRoot->SetActive(!value);
}

void ShopScreenTabButton::CheckBadgeAvailability() {
    if (!badgeShowAnimation) return;
    if (ShopManager::Instance()->CanPurchaseAnyItem(itemType))
        badgeShowAnimation->PlayForward();
    else
        badgeShowAnimation->PlayBackward();
}
