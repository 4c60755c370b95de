/*
 * Runs one tab of the shop: builds its groups, pages and page indicators, keeps the arrows,
 * captions and spin buttons in step with the page in view, and starts purchases by roulette or
 * rewarded video. Initialize creates the objects and ShowPage picks the first page; after that the
 * paging view's events lead to OnPageSettled, then through ShowButtonsGroup to
 * CheckRouletteButtons. Balance changes and finished purchases end in CheckRouletteButtons as
 * well. Pages are numbered across the groups in order, and FindPage, ShowPage and the indicators
 * share that numbering. Work that finishes later holds a Ref and tests it, because the tab or a
 * button may be destroyed in between.
 */
#include "shop/ui/ShopScreenTab.h"

#include <limits>
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "progress/StatisticsManager.h"
#include "shop/Costs.h"
#include "ui/UiManager.h"
#include "platform/scene/Scene.h"
#include "platform/ui/PagingScrollView.h"
#include "shop/ShopEquippedItems.h"
#include "shop/RewardedPlacements.h"
#include "shop/ShopItemBase.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"
#include "tween/MTweenAnimation.h"
#include "ui/UIAnimatedButtonWrapper.h"
#include "platform/reactive/Observable.h"

namespace {
// Empties both lists whole, whoever added to them. ShowWrapper, HideWrapper and
// CheckRouletteButtons do this before a new request, so a callback left from an older one does not
// act on the new state.
void DropStateListeners(MTweenAnimation* tween) {
    if (!tween) return;
    tween->onSetBeginState.RemoveAllListeners();
    tween->onSetEndState.RemoveAllListeners();
}
}  // namespace

// Visits cells in page order. The callback must not add or remove groups, pages or cells, since
// that would invalidate the loops running here.
void ShopScreenTab::ForEachCell(const std::function<void(ShopScreenCell*)>& f) const {
    for (ShopScreenGroup* group : Groups)
        for (ShopScreenPage* page : group->Pages)
            for (ShopScreenCell* cell : page->Cells) f(cell);
}

void ShopScreenTab::Awake() {
    viewRef_ = Ref<PagingScrollView>(pagingScrollView);
    for (UIAnimatedButtonWrapper* w :
         {previousPageButton, nextPageButton, activeRouletteButton, inactiveRouletteButton})
        if (w) buttonRefs_.emplace_back(w);
    ResetButtonGroups();
    ShopEquippedItems::OnItemEquipped().Subscribe(this, &ShopScreenTab::OnItemEquipped);
    // Only the active button starts a spin. The inactive one gets no listener here, and OnDestroy
    // leaves its click listeners alone for the same reason.
    if (activeRouletteButton)
        if (UiEvent<>* click = activeRouletteButton->OnClick()) click->AddListener([this] { OnRouletteClick(); });
    if (pagingScrollView) {
        // The pages are locked while a change is under way; the two handlers below unlock just the
        // page that was reached. OnPageChanged also moves the arrows, while OnPageChangeEnded
        // refreshes only the indicators.
        pagingScrollView->OnPageChangeStarted.AddListener([this] { SetIsInteractable(false); });
        pagingScrollView->OnPageChanged.AddListener([this](int index) { OnPageSettled(index, true); });
        pagingScrollView->OnPageChangeEnded.AddListener([this](int index) { OnPageSettled(index, false); });
    }
    // Whether the player can pay depends on the balance, so a change in coins or gems chooses
    // between the two spin buttons again.
    coinsSubscription_ = StatisticsManager::Instance()->CoinsCount().Subscribe([this](int) { CheckRouletteButtons(); });
    gemsSubscription_ = StatisticsManager::Instance()->GemsCount().Subscribe([this](int) { CheckRouletteButtons(); });
}

void ShopScreenTab::OnDestroy() {
    ShopEquippedItems::OnItemEquipped().Unsubscribe(this);
    // The balance callbacks and the pending ShowPage step use a bare this, so they must be
    // disposed before the tab is gone.
    DisposeAndReset(coinsSubscription_);
    DisposeAndReset(gemsSubscription_);
    DisposeAndReset(showPageStep_);
    // Children go before their parent: only what is still alive (a view or button outside the
    // tab) has listeners left to remove.
    if (PagingScrollView* view = viewRef_.Get()) {
        view->OnPageChangeStarted.RemoveAllListeners();
        view->OnPageChanged.RemoveAllListeners();
        view->OnPageChangeEnded.RemoveAllListeners();
    }
    for (const Ref<UIAnimatedButtonWrapper>& ref : buttonRefs_)
        if (UIAnimatedButtonWrapper* wrapper = ref.Get()) {
            if (UiEvent<>* click = wrapper->OnClick(); click && ref.Get() != inactiveRouletteButton)
                click->RemoveAllListeners();
            DropStateListeners(wrapper->ShowAnimation());
        }
    // A tab destroyed mid-roulette (a level result closing the shop) must not leave input blocked.
    SetInputBlocked(false);
}

void ShopScreenTab::ShowWrapper(UIAnimatedButtonWrapper* wrapper, bool immediately, std::function<void()> done) {
    if (!wrapper) {
        if (done) done();
        return;
    }
    MTweenAnimation* tween = wrapper->ShowAnimation();
    DropStateListeners(tween);  // the latest request wins
    GameObject* go = wrapper->GetGameObject();
    // Read before the object is switched on. Read afterwards it would be true for a hidden button
    // too, and one left in its end state would appear without its animation.
    bool wasActive = go->ActiveSelf();
    go->SetActive(true);
    // Already shown: playing on would never reach the end state again.
    if (!tween || immediately || (wasActive && tween->CurrentState() == MTweenState::EndState)) {
        // The listeners were dropped above and nothing is left to animate, so the end state is set
        // directly and done is called by hand.
        if (tween) tween->SetEndState();
        if (done) done();
        return;
    }
    // Switched off elsewhere while shown: grow it from nothing again.
    if (tween->CurrentState() == MTweenState::EndState) tween->SetBeginState();
    wrapper->Show(false, std::move(done));
}

void ShopScreenTab::HideWrapper(UIAnimatedButtonWrapper* wrapper, bool immediately, std::function<void()> done) {
    // A missing wrapper counts as hidden at once. CheckRouletteButtons chains a show to a hide,
    // and that show would never run if done were skipped here.
    if (!wrapper) {
        if (done) done();
        return;
    }
    MTweenAnimation* tween = wrapper->ShowAnimation();
    DropStateListeners(tween);
    GameObject* go = wrapper->GetGameObject();
    // Already hidden (or never shown): playing back would never reach the begin state again.
    if (!tween || immediately || !go->ActiveSelf() || tween->CurrentState() == MTweenState::BeginState) {
        // Rewinding before switching off lets a later ShowWrapper grow the button from its begin
        // state.
        if (tween) tween->SetBeginState();
        go->SetActive(false);
        if (done) done();
        return;
    }
    // The object can be destroyed while it is still shrinking, so it is held by Ref. done runs
    // either way, which keeps a chained step going.
    Ref<GameObject> object(go);
    wrapper->Hide(false, [object, done] {
        if (GameObject* o = object.Get()) o->SetActive(false);
        if (done) done();
    });
}

// Rewinds the animations as well as hiding the roots, so that the PlayForward in ShowButtonsGroup
// has the whole way to play.
void ShopScreenTab::ResetButtonGroups() {
    for (ButtonGroupInfo& info : buttonGroupInfos) {
        for (MTweenAnimation* a : info.animations)
            if (a) a->SetBeginState();
        if (info.groupRoot) info.groupRoot->SetActive(false);
    }
}

void ShopScreenTab::RemoveRouletteAnimationListeners() {
    for (UIAnimatedButtonWrapper* wrapper : {activeRouletteButton, inactiveRouletteButton})
        if (wrapper) DropStateListeners(wrapper->ShowAnimation());
}

// Several infos may carry the same type, and then they are shown together. The others are rewound,
// not just switched off, so they animate in again when their turn comes.
void ShopScreenTab::ShowButtonsGroup(ButtonsGroupType type) {
    for (ButtonGroupInfo& info : buttonGroupInfos) {
        bool on = info.groupType == type;
        for (MTweenAnimation* a : info.animations) {
            if (!a) continue;
            if (on)
                a->PlayForward();
            else
                a->SetBeginState();
        }
        if (info.groupRoot) info.groupRoot->SetActive(on);
    }
    CheckRouletteButtons();
}

// Toggles match pages by position: index 2 turns on the third and turns the rest off. An index
// beyond the list leaves them all off.
void ShopScreenTab::UpdatePageIndicators(int index) {
    for (size_t i = 0; i < paginationToggles.size(); ++i) {
        GameObject* go = paginationToggles[i];
        if (!go) continue;
        if (Toggle* toggle = go->GetComponent<Toggle>()) toggle->SetIsOn(static_cast<int>(i) == index, false);
    }
}

void ShopScreenTab::UpdatePageArrows(int index) {
    if (index != 0)
        ShowWrapper(previousPageButton, false);
    else
        HideWrapper(previousPageButton, false);
    // With three pages, index 1 gives 2 < 3 and keeps the next arrow, while index 2 gives 3 < 3
    // and hides it. With no pages both arrows stay hidden at index 0.
    if (index + 1 < PagesCount())
        ShowWrapper(nextPageButton, false);
    else
        HideWrapper(nextPageButton, false);
    UpdatePageIndicators(index);
}

void ShopScreenTab::SetInputBlocked(bool blocked) {
    // Repeated calls with the same value stop here, so the UI manager gets one switch-off and one
    // switch-on per spin, and OnDestroy can unblock without knowing whether a spin was running.
    if (inputBlocked_ == blocked) return;
    inputBlocked_ = blocked;
    if (UiManager* ui = UiManager::InstanceIfExist()) ui->SetInput(!blocked, this);
}

// The kinds are tried in a fixed order, not in the order of the list: plain coins, upgradable
// coins, then upgradable gems. A group that lists gems first and coins second is still priced in
// coins.
int ShopScreenTab::RouletteCost(const ShopScreenPage* page, CostValue** costValue, ItemType* currency) {
    constexpr int none = std::numeric_limits<int>::max();
    // The outputs are set before the first return, so a caller reads null and Coins when there is
    // no roulette. OnRouletteClick relies on that null.
    if (costValue) *costValue = nullptr;
    if (currency) *currency = ItemType::Coins;
    if (!page || !page->_groupInfo) return none;
    for (CostValue* cost : page->_groupInfo->costsValues)
        if (cost && cost->CurrentCostType() == CostType::Coins) {
            if (auto* coins = dynamic_cast<CoinsCostValue*>(cost)) {
                if (costValue) *costValue = cost;
                return coins->CoinsValue();
            }
            // Only the first cost of a kind is looked at. If it is not of the expected class, the
            // search goes on with the next kind.
            break;
        }
    for (CostValue* cost : page->_groupInfo->costsValues)
        if (cost && cost->CurrentCostType() == CostType::CoinsUpgradable) {
            if (auto* coins = dynamic_cast<CoinsUpgradableCostValue*>(cost)) {
                if (costValue) *costValue = cost;
                // The price follows the number of items already won: with three open non-default
                // items in the group this asks for GetCost(3), so it has to be worked out again
                // after a purchase.
                return coins->GetCost(page->OwnedItemsCount());
            }
            break;
        }
    // A premium group is spun with gems.
    for (CostValue* cost : page->_groupInfo->costsValues)
        if (cost && cost->CurrentCostType() == CostType::GemsUpgradable) {
            if (auto* gems = dynamic_cast<GemsUpgradableCostValue*>(cost)) {
                if (costValue) *costValue = cost;
                if (currency) *currency = ItemType::Gems;
                return gems->GetCost(page->OwnedItemsCount());
            }
            break;
        }
    return none;
}

namespace {
// Whatever is not Gems is paid from coins, which matches the default currency RouletteCost hands
// out.
int BalanceOf(ItemType currency) {
    StatisticsManager* stats = StatisticsManager::Instance();
    return currency == ItemType::Gems ? stats->GemsCount().Value() : stats->CoinsCount().Value();
}
}  // namespace

void ShopScreenTab::UpdateCaptions(ShopScreenPage* page, bool hasRoulette) {
    RewardedVideoCostValue* video = nullptr;
    // The first cell speaks for the whole page when deciding whether a video placement matters to
    // the caption.
    if (page && !page->Cells.empty() && page->Cells[0]->ShopItem)
        video = ShopManager::Instance()->VideoCostOf(page->Cells[0]->ShopItem);
    for (ButtonGroupInfo& info : buttonGroupInfos) {
        if (!info.caption) continue;
        const std::string* text = &info.captionText;
        // A finished page wins over missing videos. It needs a roulette as well, so a page of
        // packs with nothing locked keeps its usual caption.
        if (page && hasRoulette && !page->ContainsClosedItems())
            text = &AllCollectedText;
        else if (video && !RewardedPlacements::IsAvailable(video->AdRewardedPlace()))
            text = &VideosUnavailableText;
        if (info.caption->GetText() != *text) info.caption->SetText(*text);
    }
}

void ShopScreenTab::OnPageSettled(int index, bool updateArrows) {
    ShopScreenGroup* group = nullptr;
    // An index without a page changes nothing. FindPage writes the group only on success, hence
    // the null set above.
    ShopScreenPage* page = FindPage(index, &group);
    if (!page) return;
    page->SetIsInteractable(true);
    if (group && group->Info) {
        if (groupNameLabel) groupNameLabel->SetText(group->Info->groupKey);
        ShowButtonsGroup(group->Info->buttonsGroupType);
    }
    // UpdatePageArrows refreshes the indicators too, so the other branch has only those left to
    // do.
    if (updateArrows)
        UpdatePageArrows(index);
    else
        UpdatePageIndicators(index);
}

void ShopScreenTab::CheckRouletteButtons() {
    // Must come first. An earlier check may still be hiding one button with the other waiting to
    // appear; if the balance has changed since, that stale step would bring up the wrong one.
    RemoveRouletteAnimationListeners();
    ShopScreenPage* page = FindPage(CurrentPageIndex());
    ItemType currency = ItemType::Coins;
    int cost = RouletteCost(page, nullptr, &currency);
    bool hasRoulette = cost != std::numeric_limits<int>::max();
    UpdateCaptions(page, hasRoulette);
    // Nothing left to win, or nothing on the page sold by a spin (packs): no spin button.
    if (!page || !hasRoulette || !page->ContainsClosedItems()) {
        HideWrapper(activeRouletteButton, false);
        HideWrapper(inactiveRouletteButton, false);
        return;
    }
    const std::string text = std::to_string(cost);
    for (Text* label : rouletteCostLabels)
        if (label) label->SetText(text);
    for (GameObject* icon : rouletteCoinIcons)
        if (icon) icon->SetActive(currency == ItemType::Coins);
    for (GameObject* icon : rouletteGemIcons)
        if (icon) icon->SetActive(currency == ItemType::Gems);
    // An exact balance is enough: 100 coins pay for a cost of 100, while 99 bring up the inactive
    // button.
    bool canPay = BalanceOf(currency) >= cost;
    UIAnimatedButtonWrapper* shown = canPay ? activeRouletteButton : inactiveRouletteButton;
    UIAnimatedButtonWrapper* hidden = canPay ? inactiveRouletteButton : activeRouletteButton;
    Ref<UIAnimatedButtonWrapper> next(shown);
    // The buttons swap one after the other: the second appears only when the first has gone. The
    // Ref covers a button destroyed during that wait.
    HideWrapper(hidden, false, [next] {
        if (UIAnimatedButtonWrapper* w = next.Get()) ShowWrapper(w, false);
    });
}

void ShopScreenTab::OnRouletteClick() {
    if (inputBlocked_) return;
    ShopScreenPage* page = FindPage(CurrentPageIndex());
    if (!page) return;
    CostValue* costValue = nullptr;
    ItemType currency = ItemType::Coins;
    int cost = RouletteCost(page, &costValue, &currency);
    // The price and balance are taken afresh at the tap, since either may have changed after the
    // button appeared. A null costValue also rules out the largest-int price.
    if (!costValue || BalanceOf(currency) < cost) return;
    // Blocked before the roulette starts. If the finish callback ran at once, blocking afterwards
    // would leave the input off with nothing to turn it on.
    SetInputBlocked(true);
    Ref<Component> self(this);
    page->PlayRouletteAnimation(costValue, [this, self] {
        if (!self) return;
        SetInputBlocked(false);
        CheckRouletteButtons();
    });
}

void ShopScreenTab::OnLockedCellClick(ShopScreenCell* cell) {
    if (inputBlocked_ || videoPending_ || !cell || !cell->ShopItem) return;
    RewardedVideoCostValue* video = ShopManager::Instance()->VideoCostOf(cell->ShopItem);
    if (!video || !RewardedPlacements::IsAvailable(video->AdRewardedPlace())) return;
    ShopScreenPage* page = nullptr;
    // The cell does not say which page it is on, so the page that will make the purchase is found
    // by comparing pointers.
    for (ShopScreenGroup* group : Groups)
        for (ShopScreenPage* p : group->Pages)
            for (ShopScreenCell* c : p->Cells)
                if (c == cell) page = p;
    if (!page) return;
    // The card covers the shop while it plays; one placement at a time.
    videoPending_ = true;
    Ref<Component> self(this);
    page->BuyWithVideo(cell, video, [this, self] {
        if (!self) return;
        videoPending_ = false;
        CheckRouletteButtons();
    });
}

int ShopScreenTab::PagesCount() const {
    int count = 0;
    for (ShopScreenGroup* group : Groups) count += static_cast<int>(group->Pages.size());
    return count;
}

void ShopScreenTab::SetIsInteractable(bool value) {
    for (ShopScreenGroup* group : Groups) group->SetIsInteractable(value);
}

// Counts across groups: with groups of two and three pages, index 3 is the second page of the
// second group. A negative or too large index gives null and leaves outGroup untouched.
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
    // Only the pointer is kept, so info must stay alive for as long as the tab uses it.
    Info = info;
    for (ShopScreenGroup* group : Groups) Destroy(group->GetGameObject());
    Groups.clear();
    for (GameObject* toggle : paginationToggles)
        if (toggle) Destroy(toggle);
    paginationToggles.clear();
    if (info) {
        for (ShopInfo::ShopItemsGroupInfo& groupInfo : info->costsGroups) {
            GameObject* object = Instantiate(groupTemplate, GetTransform());
            ShopScreenGroup* group = object ? object->GetComponent<ShopScreenGroup>() : nullptr;
            if (!group) {
                // A template without the group component is removed again and skipped, so page
                // numbers count only the groups that were built.
                if (object) Destroy(object);
                continue;
            }
            object->SetName("Group" + groupInfo.groupKey);
            // Takes the address of the vector's own element; the loop variable has to be a
            // reference, since a copy would be gone at the end of the pass.
            group->Initialize(&groupInfo, groupParent ? groupParent : GetTransform(), this);
            Groups.push_back(group);
        }
    }
    HideWrapper(activeRouletteButton, true);
    HideWrapper(inactiveRouletteButton, true);
    int pages = PagesCount();
    if (!paginationToggleTemplate.name.empty()) {
        Transform* parent = paginationToggleParent ? paginationToggleParent : GetTransform();
        for (int i = 0; i < pages; ++i)
            if (GameObject* toggle = Instantiate(paginationToggleTemplate, parent)) paginationToggles.push_back(toggle);
    }
    if (pages == 1) {
        // With a single page there is nowhere to go, so both arrows are switched off without an
        // animation.
        HideWrapper(previousPageButton, true);
        HideWrapper(nextPageButton, true);
    }
}

void ShopScreenTab::ShowPage(ShopItemBase* shopItem) {
    if (pagingScrollView) {
        pagingScrollView->SetCurrentPage(1);
        pagingScrollView->SetCurrentPage(0);
    }
    int index = 0;
    bool found = false;
    for (ShopScreenGroup* group : Groups) {
        for (ShopScreenPage* page : group->Pages) {
            bool holds = false;
            for (ShopScreenCell* cell : page->Cells)
                if (cell->ShopItem == shopItem) {
                    // Only an owned item shows as selected (a pack never is).
                    if (shopItem->IsOpen()) cell->Select(true);
                    holds = true;
                    break;
                }
            if (holds) {
                // index grows only past pages that do not hold the item, so here it equals the
                // number FindPage would use for this page.
                if (pagingScrollView) pagingScrollView->GoToPage(index, true);
                Ref<ShopScreenGroup> groupRef(group);
                Ref<ShopScreenPage> pageRef(page);
                // A second ShowPage within the same frame replaces the first one's pending step,
                // so the label and buttons follow the latest item.
                DisposeAndReset(showPageStep_);
                showPageStep_ = Observable::NextFrame(
                    [this, groupRef, pageRef] {
                        if (ShopScreenGroup* g = groupRef.Get(); g && g->Info) {
                            // A tab of one page gets no page notifications: name its group here.
                            if (groupNameLabel) groupNameLabel->SetText(g->Info->groupKey);
                            ShowButtonsGroup(g->Info->buttonsGroupType);
                        }
                        if (ShopScreenPage* p = pageRef.Get()) p->SetIsInteractable(true);
                    },
                    this);
                found = true;
                break;
            }
            ++index;
        }
        if (found) break;
    }
    UpdatePageArrows(CurrentPageIndex());
    if (pagingScrollView) pagingScrollView->SnapToClosestPage();
}

void ShopScreenTab::Show() { GetGameObject()->SetActive(true); }

void ShopScreenTab::Hide() {
    ResetButtonGroups();
    // A spin button waiting for the other one to finish hiding must not be shown once the tab is
    // closed.
    RemoveRouletteAnimationListeners();
    GetGameObject()->SetActive(false);
}

void ShopScreenTab::OnItemEquipped(ItemType itemType, const std::string& itemKey) {
    if (itemType != CurrentItemType()) return;
    // Clears the selection everywhere but on the equipped item, empty cells included. It does not
    // select that item's own cell.
    ForEachCell([&](ShopScreenCell* cell) {
        if (!cell->ShopItem || cell->ShopItem->contentKey != itemKey) cell->Unselect(true);
    });
}
