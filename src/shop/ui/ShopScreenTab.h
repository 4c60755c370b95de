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
class GameObject;
class MTweenAnimation;
class UIAnimatedButtonWrapper;
class PagingScrollView;
class Text;
class ShopItemBase;
class ShopScreenCell;
class ShopScreenGroup;
class ShopScreenPage;

class ShopScreenTab : public Component {
public:
    // The buttons shown under the pages of one kind of group (a roulette, a price, ...).
    struct ButtonGroupInfo {
        ButtonsGroupType groupType = ButtonsGroupType::Coins;
        GameObject* groupRoot = nullptr;
        std::vector<MTweenAnimation*> animations;
        Text* caption = nullptr;  // optional: the group's line above the buttons
        std::string captionText;  // what it says while something is left to win
    };
    static inline const std::string AllCollectedText = "All collected!";
    static inline const std::string VideosUnavailableText = "Videos are not available right now";

    TemplateRef groupTemplate;
    Transform* groupParent = nullptr;  // parent of all pages (the paging view's content)
    PagingScrollView* pagingScrollView = nullptr;
    UIAnimatedButtonWrapper* previousPageButton = nullptr;  // page arrows; what a tap does is
    UIAnimatedButtonWrapper* nextPageButton = nullptr;      // the template's wiring
    Transform* paginationToggleParent = nullptr;
    TemplateRef paginationToggleTemplate;  // one page indicator (a Toggle, on for the current page)
    Text* groupNameLabel = nullptr;
    std::vector<ButtonGroupInfo> buttonGroupInfos;
    UIAnimatedButtonWrapper* activeRouletteButton = nullptr;    // shown when the player can pay
    UIAnimatedButtonWrapper* inactiveRouletteButton = nullptr;  // shown when the player cannot
    std::vector<Text*> rouletteCostLabels;
    std::vector<GameObject*> rouletteCoinIcons;  // shown when the spin is paid with coins
    std::vector<GameObject*> rouletteGemIcons;   // shown when it is paid with gems
    ShopInfo::ShopItemsTypesGroupInfo* Info = nullptr;
    std::vector<ShopScreenGroup*> Groups;
    std::vector<GameObject*> paginationToggles;  // the created page indicators, in page order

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

    // The cost of a roulette on the page (the largest int when it has none), the cost value
    // the purchase uses and the balance it is paid from (Coins or Gems).
    static int RouletteCost(const ShopScreenPage* page, CostValue** costValue = nullptr, ItemType* currency = nullptr);
    // A tap on a locked cell: an item sold for a rewarded video is bought with one.
    void OnLockedCellClick(ShopScreenCell* cell);
    bool IsVideoPending() const { return videoPending_; }
    void CheckRouletteButtons();
    // Shows the buttons of that group type (and hides the others), then rechecks the roulette.
    void ShowButtonsGroup(ButtonsGroupType type);
    // Shows or hides the page arrows and lights the page indicator for page `index`.
    void UpdatePageArrows(int index);
    // The active roulette button's tap: charges the current page's cost for one of its locked items.
    void OnRouletteClick();
    bool IsRouletteRunning() const { return inputBlocked_; }

    void ForEachCell(const std::function<void(ShopScreenCell*)>& f) const;

    // A wrapper shown (its object switched on first) or hidden (its object switched off at the
    // end), animated unless `immediately`; `done` runs when the animation is over. A wrapper
    // already in the state asked for finishes at once.
    static void ShowWrapper(UIAnimatedButtonWrapper* wrapper, bool immediately, std::function<void()> done = {});
    static void HideWrapper(UIAnimatedButtonWrapper* wrapper, bool immediately, std::function<void()> done = {});

private:
    void SetInputBlocked(bool blocked);
    void OnPageSettled(int index, bool updateArrows);
    void ResetButtonGroups();
    void RemoveRouletteAnimationListeners();
    void UpdatePageIndicators(int index);
    DisposablePtr showPageStep_;
    Ref<PagingScrollView> viewRef_;                         // read at destruction, when children
    std::vector<Ref<UIAnimatedButtonWrapper>> buttonRefs_;  // may already be gone
    bool inputBlocked_ = false;
    bool videoPending_ = false;
    DisposablePtr coinsSubscription_;
    DisposablePtr gemsSubscription_;
    void UpdateCaptions(ShopScreenPage* page, bool hasRoulette);
    void OnItemEquipped(ItemType itemType, const std::string& itemKey);
};
