#pragma once
// One shop tab: the groups of one item type, their pages side by side in one paging view.
#include <functional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/core/Event.h"
#include "platform/reactive/Disposable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "shop/ShopInfo.h"

class Button;
class CostValue;
class PagingScrollView;
class Text;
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
    Button* activeRouletteButton = nullptr;    // shown when the player can pay
    Button* inactiveRouletteButton = nullptr;  // shown when the player cannot
    std::vector<Text*> rouletteCostLabels;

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

    // The coin cost of a roulette on the page (the largest int when it has none) and the cost
    // value the purchase uses.
    static int RouletteCost(const ShopScreenPage* page, CostValue** costValue = nullptr);
    void CheckRouletteButtons();
    // The active roulette button's tap: charges the current page's cost for one of its locked items.
    void OnRouletteClick();
    bool IsRouletteRunning() const { return inputBlocked_; }

    void ForEachCell(const std::function<void(ShopScreenCell*)>& f) const;

private:
    void SetInputBlocked(bool blocked);
    void OnPageSettled(int index);
    bool inputBlocked_ = false;
    DisposablePtr coinsSubscription_;
    void OnItemEquipped(ItemType itemType, const std::string& itemKey);
};
