#pragma once
// One cost group of a shop tab: its items laid out on pages of at most the page's
// MaxCellsCount() cells, keeping catalogue order.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "shop/ShopInfo.h"

class ShopScreenPage;
class ShopScreenTab;

class ShopScreenGroup : public Component {
public:
    TemplateRef pageTemplate;
    Transform* pageParent = nullptr;
    ShopInfo::ShopItemsGroupInfo* Info = nullptr;
    std::vector<ShopScreenPage*> Pages;

    void SetIsInteractable(bool value);
    void Initialize(ShopInfo::ShopItemsGroupInfo* info, Transform* pageParent, ShopScreenTab* tab);
};
