#include "shop/ui/ShopScreenPage.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "shop/ShopItemBase.h"
#include "shop/ui/ShopScreenCell.h"

Event<>& ShopScreenPage::OnItemPurchased() {
    static Event<> event;
    return event;
}

bool ShopScreenPage::ContainsClosedItems() const {
    for (ShopScreenCell* cell : Cells)
        if (cell->ShopItem && !cell->ShopItem->IsOpen()) return true;
    return false;
}

void ShopScreenPage::SetIsInteractable(bool value) {
    for (ShopScreenCell* cell : Cells) cell->SetIsInteractable(value);
}

void ShopScreenPage::Initialize(const std::vector<ShopItemBase*>& shopItems, ShopScreenTab* tab,
                                ShopInfo::ShopItemsGroupInfo* groupInfo) {
    for (ShopScreenCell* cell : Cells) Destroy(cell->GetGameObject());
    Cells.clear();
    Transform* parent = cellParent ? cellParent : GetTransform();
    for (ShopItemBase* item : shopItems) {
        GameObject* object = Instantiate(cellTemplate, parent);
        ShopScreenCell* cell = object ? object->GetComponent<ShopScreenCell>() : nullptr;
        if (!cell) {
            Log::Error("Shop page: the cell template \"" + cellTemplate.name + "\" makes no ShopScreenCell");
            if (object) Destroy(object);
            continue;
        }
        cell->Initialize(item, tab);
        Cells.push_back(cell);
    }
    _groupInfo = groupInfo;
}
