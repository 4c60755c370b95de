#pragma once
// One shop tab: the groups of one item type, their pages side by side in one paging view.
#include <functional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "shop/ShopInfo.h"

class PagingScrollView;
class ShopItemBase;
class ShopScreenCell;
class ShopScreenGroup;
class ShopScreenPage;

class ShopScreenTab : public Component {
public:
    TemplateRef groupTemplate;
    Transform* groupParent = nullptr;  // parent of all pages (the paging view's content)
    PagingScrollView* pagingScrollView = nullptr;
    ShopInfo::ShopItemsTypesGroupInfo* Info = nullptr;
    std::vector<ShopScreenGroup*> Groups;

    ItemType CurrentItemType() const { return Info ? Info->type : ItemType::None; }
    int PagesCount() const;
    void SetIsInteractable(bool value);
    // The page with that index counting across groups; null when there is none.
    ShopScreenPage* FindPage(int index, ShopScreenGroup** group = nullptr) const;
    int CurrentPageIndex() const;

    void Awake() override;
    void OnDestroy() override;
    void Initialize(ShopInfo::ShopItemsTypesGroupInfo* info);
    // Selects the cell of that item and shows its page.
    void ShowPage(ShopItemBase* shopItem);
    void Show();
    void Hide();

    void ForEachCell(const std::function<void(ShopScreenCell*)>& f) const;

private:
    void OnItemEquipped(ItemType itemType, const std::string& itemKey);
};
