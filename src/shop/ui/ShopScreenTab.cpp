#include "shop/ui/ShopScreenTab.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/PagingScrollView.h"
#include "shop/ShopEquippedItems.h"
#include "shop/ShopItemBase.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"

void ShopScreenTab::ForEachCell(const std::function<void(ShopScreenCell*)>& f) const {
    for (ShopScreenGroup* group : Groups)
        for (ShopScreenPage* page : group->Pages)
            for (ShopScreenCell* cell : page->Cells) f(cell);
}

void ShopScreenTab::Awake() {
    ShopEquippedItems::OnItemEquipped().Subscribe(this, &ShopScreenTab::OnItemEquipped);
}

void ShopScreenTab::OnDestroy() { ShopEquippedItems::OnItemEquipped().Unsubscribe(this); }

int ShopScreenTab::PagesCount() const {
    int count = 0;
    for (ShopScreenGroup* group : Groups) count += static_cast<int>(group->Pages.size());
    return count;
}

void ShopScreenTab::SetIsInteractable(bool value) {
    for (ShopScreenGroup* group : Groups) group->SetIsInteractable(value);
}

ShopScreenPage* ShopScreenTab::FindPage(int index, ShopScreenGroup** outGroup) const {
    int i = 0;
    for (ShopScreenGroup* group : Groups)
        for (ShopScreenPage* page : group->Pages) {
            if (i++ != index) continue;
            if (outGroup) *outGroup = group;
            return page;
        }
    return nullptr;
}

int ShopScreenTab::CurrentPageIndex() const { return pagingScrollView ? pagingScrollView->CurrentPage() : 0; }

void ShopScreenTab::Initialize(ShopInfo::ShopItemsTypesGroupInfo* info) {
    Info = info;
    for (ShopScreenGroup* group : Groups) Destroy(group->GetGameObject());
    Groups.clear();
    if (!info) return;
    for (ShopInfo::ShopItemsGroupInfo& groupInfo : info->costsGroups) {
        GameObject* object = Instantiate(groupTemplate, GetTransform());
        ShopScreenGroup* group = object ? object->GetComponent<ShopScreenGroup>() : nullptr;
        if (!group) {
            if (object) Destroy(object);
            continue;
        }
        group->Initialize(&groupInfo, groupParent ? groupParent : GetTransform(), this);
        Groups.push_back(group);
    }
}

void ShopScreenTab::ShowPage(ShopItemBase* shopItem) {
    if (pagingScrollView) {
        pagingScrollView->SetCurrentPage(1);
        pagingScrollView->SetCurrentPage(0);
    }
    int index = 0;
    for (ShopScreenGroup* group : Groups)
        for (ShopScreenPage* page : group->Pages) {
            for (ShopScreenCell* cell : page->Cells) {
                if (cell->ShopItem != shopItem) continue;
                cell->Select(true);
                if (pagingScrollView) pagingScrollView->GoToPage(index, true);
                page->SetIsInteractable(true);
                if (pagingScrollView) pagingScrollView->SnapToClosestPage();
                return;
            }
            ++index;
        }
    if (pagingScrollView) pagingScrollView->SnapToClosestPage();
}

void ShopScreenTab::Show() { GetGameObject()->SetActive(true); }

void ShopScreenTab::Hide() { GetGameObject()->SetActive(false); }

void ShopScreenTab::OnItemEquipped(ItemType itemType, const std::string& itemKey) {
    if (itemType != CurrentItemType()) return;
    ForEachCell([&](ShopScreenCell* cell) {
        if (!cell->ShopItem || cell->ShopItem->contentKey != itemKey) cell->Unselect(true);
    });
}
