#pragma once
// One page of a shop group: at most MaxCellsCount() cells, in catalogue order.
#include <vector>

#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "shop/ShopInfo.h"

class ShopItemBase;
class ShopScreenCell;
class ShopScreenTab;

// Timing of the roulette highlight.
struct RouletteDesc {
    int selectedCount = 10;           // steps with three or more locked cells
    int twoObjectsSelectedCount = 3;  // steps with exactly two
    float delaysX = 0.05f;            // wait after the first step, seconds
    float delaysY = 0.3f;             // wait after the last waiting step, seconds
};

class ShopScreenPage : public Component {
public:
    static Event<>& OnItemPurchased();

    TemplateRef cellTemplate;
    Transform* cellParent = nullptr;  // the page's own transform when unset
    int maxCellsCount = 9;
    RouletteDesc rouletteDesc;
    ShopInfo::ShopItemsGroupInfo* _groupInfo = nullptr;
    std::vector<ShopScreenCell*> Cells;

    // Cells per page; a value below 1 counts as 1.
    int MaxCellsCount() const { return maxCellsCount < 1 ? 1 : maxCellsCount; }
    bool ContainsClosedItems() const;
    void SetIsInteractable(bool value);

    void Initialize(const std::vector<ShopItemBase*>& shopItems, ShopScreenTab* tab,
                    ShopInfo::ShopItemsGroupInfo* groupInfo);
};
