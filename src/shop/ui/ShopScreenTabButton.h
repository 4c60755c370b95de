#pragma once
// The button of one shop tab: its label by item type, active and inactive looks and the badge
// shown while something of the type can be bought.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

class Button;
class GameObject;
class MTweenAnimation;
class Text;

class ShopScreenTabButton : public Component {
public:
    struct ButtonInfo {
        ItemType itemType = ItemType::None;
        std::string labelText;
    };
    // Raised with the button's type when it is tapped.
    static Event<ItemType>& OnClick();

    Button* button = nullptr;
    Text* label = nullptr;
    MTweenAnimation* badgeShowAnimation = nullptr;  // optional
    GameObject* activeRoot = nullptr;               // optional
    GameObject* inactiveRoot = nullptr;             // optional
    std::vector<ButtonInfo> buttonInfos;
    ItemType itemType = ItemType::None;

    void Awake() override;
    void Initialize(ItemType type);
    void SetActive(bool value);
    void CheckBadgeAvailability();
};
