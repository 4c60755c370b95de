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
    if (activeRouletteButton) activeRouletteButton->OnClick().AddListener([this] { OnRouletteClick(); });
    if (pagingScrollView) {
        // The view lives under the tab, so these listeners die with it.
        pagingScrollView->OnPageChangeStarted.AddListener([this] { SetIsInteractable(false); });
        pagingScrollView->OnPageChanged.AddListener([this](int index) { OnPageSettled(index); });
        pagingScrollView->OnPageChangeEnded.AddListener([this](int index) { OnPageSettled(index); });
    }
    coinsSubscription_ = StatisticsManager::Instance()->CoinsCount().Subscribe([this](int) { CheckRouletteButtons(); });
}

void ShopScreenTab::OnDestroy() {
    ShopEquippedItems::OnItemEquipped().Unsubscribe(this);
    if (coinsSubscription_) coinsSubscription_->Dispose();
    // A tab destroyed mid-roulette (a level result closing the shop) must not leave input blocked.
    SetInputBlocked(false);
}

void ShopScreenTab::SetInputBlocked(bool blocked) {
    if (inputBlocked_ == blocked) return;
    inputBlocked_ = blocked;
    if (UiManager* ui = UiManager::InstanceIfExist()) ui->SetInput(!blocked, this);
}

int ShopScreenTab::RouletteCost(const ShopScreenPage* page, CostValue** costValue) {
    constexpr int none = std::numeric_limits<int>::max();
    if (costValue) *costValue = nullptr;
    if (!page || !page->_groupInfo) return none;
    for (CostValue* cost : page->_groupInfo->costsValues)
        if (cost && cost->CurrentCostType() == CostType::Coins) {
            if (auto* coins = dynamic_cast<CoinsCostValue*>(cost)) {
                if (costValue) *costValue = cost;
                return coins->CoinsValue();
            }
            break;
        }
    for (CostValue* cost : page->_groupInfo->costsValues)
        if (cost && cost->CurrentCostType() == CostType::CoinsUpgradable) {
            if (auto* coins = dynamic_cast<CoinsUpgradableCostValue*>(cost)) {
                if (costValue) *costValue = cost;
                return coins->GetCost(page->OwnedItemsCount());
            }
            break;
        }
    return none;
}

void ShopScreenTab::OnPageSettled(int index) {
    ShopScreenPage* page = FindPage(index);
    if (!page) return;
    page->SetIsInteractable(true);
    CheckRouletteButtons();
}

void ShopScreenTab::CheckRouletteButtons() {
    ShopScreenPage* page = FindPage(CurrentPageIndex());
    auto show = [](Button* b, bool on) {
        if (b) b->GetGameObject()->SetActive(on);
    };
    if (!page || !page->ContainsClosedItems()) {
        show(activeRouletteButton, false);
        show(inactiveRouletteButton, false);
        return;
    }
    int cost = RouletteCost(page);
    for (Text* label : rouletteCostLabels)
        if (label) label->SetText(std::to_string(cost));
    bool canPay = StatisticsManager::Instance()->CoinsCount().Value() >= cost;
    show(activeRouletteButton, canPay);
    show(inactiveRouletteButton, !canPay);
}

void ShopScreenTab::OnRouletteClick() {
    if (inputBlocked_) return;
    ShopScreenPage* page = FindPage(CurrentPageIndex());
    if (!page) return;
    CostValue* costValue = nullptr;
    int cost = RouletteCost(page, &costValue);
    if (!costValue || StatisticsManager::Instance()->CoinsCount().Value() < cost) return;
    SetInputBlocked(true);
    Ref<Component> self(this);
    page->PlayRouletteAnimation(costValue, [this, self] {
        if (!self) return;
        SetInputBlocked(false);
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

void ShopScreenTab::Show() {
    GetGameObject()->SetActive(true);
    CheckRouletteButtons();
}

void ShopScreenTab::Hide() { GetGameObject()->SetActive(false); }

void ShopScreenTab::OnItemEquipped(ItemType itemType, const std::string& itemKey) {
    if (itemType != CurrentItemType()) return;
    ForEachCell([&](ShopScreenCell* cell) {
        if (!cell->ShopItem || cell->ShopItem->contentKey != itemKey) cell->Unselect(true);
    });
}
