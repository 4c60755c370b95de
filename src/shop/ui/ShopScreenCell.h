#pragma once
// One cell of a shop page: an item, open or locked, with its selection mark and roulette
// highlight. Tapping an open cell selects it (and, through the popup, equips its item);
// tapping a locked cell whose item is sold for a rewarded video asks the tab to buy it.
#include <functional>
#include <string>

#include "platform/core/Event.h"
#include "platform/scene/Component.h"

class Button;
class GameObject;
class MTweenAnimation;
class ParticleSystem;
class ShopItemBase;
class ShopScreenTab;

class ShopScreenCell : public Component {
public:
    // Raised when a cell becomes selected.
    static Event<ShopScreenCell*>& OnSelected();

    Button* selectButton = nullptr;
    MTweenAnimation* showAnimation = nullptr;            // the selection mark
    GameObject* iconImageEnable = nullptr;               // open look
    GameObject* iconImageDisable = nullptr;              // locked look
    GameObject* openIconImage = nullptr;                 // holds the picture of the item's open icon
    GameObject* closeIconImage = nullptr;                // optional: the picture of its locked icon
    MTweenAnimation* skinOpenAnimation = nullptr;        // optional
    ParticleSystem* skinOpenEffect = nullptr;            // optional
    MTweenAnimation* rouletteSelectAnimation = nullptr;  // the roulette highlight
    bool isSelected = false;
    ShopItemBase* ShopItem = nullptr;
    ShopScreenTab* Tab = nullptr;
    std::string shownIcon;  // the open icon shown by the cell's image
    // A locked item sold for a video whose placement cannot be shown: the cell does not answer.
    bool videoUnavailable = false;

    // Draws an icon of an item (its open icon, or its locked one when `open` is false) into a
    // holder of the cell (the content installs one; unset: the icon's name is only remembered).
    using IconPainter = std::function<void(GameObject* holder, const ShopItemBase& item, bool open)>;
    static IconPainter& Painter();

    void Awake() override;
    void Initialize(ShopItemBase* shopItem, ShopScreenTab* tab);
    void SetIsOpened(bool value);
    void SetIsInteractable(bool value);
    void Select(bool immediately);
    void Unselect(bool immediately);
    void SelectRoulette();
    void UnselectRoulette();
    void PlaySkinOpen();

    // The tap on the select button.
    void OnClick();
};
