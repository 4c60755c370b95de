/*
 * Cuts a group's items into consecutive pages, making page objects from the template until the
 * items run out. The pages are kept in Pages, through which SetIsInteractable reaches their cells
 * and a later Initialize destroys them. A null info or an empty item list leaves the group without
 * pages.
 */
#include "shop/ui/ShopScreenGroup.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "shop/ui/ShopScreenPage.h"

void ShopScreenGroup::SetIsInteractable(bool value) {
    for (ShopScreenPage* page : Pages) page->SetIsInteractable(value);
}

void ShopScreenGroup::Initialize(ShopInfo::ShopItemsGroupInfo* info, Transform* parent, ShopScreenTab* tab) {
    Info = info;
    pageParent = parent;
    // Pages may hang from a parent outside this group's object, so they are destroyed one by one.
    for (ShopScreenPage* page : Pages) Destroy(page->GetGameObject());
    Pages.clear();
    if (!info) return;
    std::vector<ShopItemBase*> items = info->shopItems;
    size_t next = 0;
    bool warned = false;
    std::vector<ShopItemBase*> pageItems;
    while (next < items.size()) {
        // The page is made before its items are chosen, because its capacity is known only from
        // the page itself.
        GameObject* object = Instantiate(pageTemplate, pageParent ? pageParent : GetTransform());
        ShopScreenPage* page = object ? object->GetComponent<ShopScreenPage>() : nullptr;
        if (!page) {
            // Without a page the items cannot be laid out; stop rather than loop.
            Log::Error("Shop group: the page template \"" + pageTemplate.name + "\" makes no ShopScreenPage");
            if (object) Destroy(object);
            return;
        }
        if (page->maxCellsCount < 1 && !warned) {
            warned = true;
            Log::Warning("Shop page: maxCellsCount " + std::to_string(page->maxCellsCount) +
                         " is below 1; pages hold 1 cell");
        }
        // With 20 items and 9 cells per page, the pages get 9, 9 and 2. The capacity is at least
        // 1, so each round takes an item and the loop ends.
        size_t count = std::min(static_cast<size_t>(page->MaxCellsCount()), items.size() - next);
        pageItems.assign(items.begin() + static_cast<std::ptrdiff_t>(next),
                         items.begin() + static_cast<std::ptrdiff_t>(next + count));
        next += count;
        // Pages of all groups share one parent: named by group and number for input scripts.
        object->SetName("Page" + info->groupKey + std::to_string(Pages.size() + 1));
        page->Initialize(pageItems, tab, info);
        Pages.push_back(page);
    }
}
