#include "shop/ui/ShopScreenPage.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/math/Math.h"
#include "shop/CostValue.h"
#include "shop/PurchaseResult.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopItemAdapter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "shop/ShopItemBase.h"
#include "shop/ui/ShopScreenCell.h"

Event<ShopScreenCell*, float>& ShopScreenPage::OnRouletteStep() {
    static Event<ShopScreenCell*, float> event;
    return event;
}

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
        if (item) object->SetName("Cell" + item->contentKey);
        cell->Initialize(item, tab);
        Cells.push_back(cell);
    }
    _groupInfo = groupInfo;
}

int ShopScreenPage::OwnedItemsCount() const {
    int count = 0;
    if (_groupInfo)
        for (ShopItemBase* item : _groupInfo->shopItems)
            if (item && item->IsOpen() && !item->isDefault) ++count;
    return count;
}

std::vector<ShopScreenCell*> ShopScreenPage::BuildSelectionList(const std::vector<ShopScreenCell*>& locked) const {
    std::vector<ShopScreenCell*> list;
    if (locked.empty()) return list;
    int steps = locked.size() == 2 ? rouletteDesc.twoObjectsSelectedCount : rouletteDesc.selectedCount;
    if (steps < 1) steps = 1;
    std::vector<ShopScreenCell*> pool = locked;
    std::vector<ShopScreenCell*> candidates;
    ShopScreenCell* previous = nullptr;
    for (int step = 0; step < steps; ++step) {
        if (pool.empty()) pool = locked;
        candidates.clear();
        for (ShopScreenCell* cell : pool)
            if (cell != previous) candidates.push_back(cell);
        if (candidates.empty()) candidates = pool;  // only the previous cell is left
        ShopScreenCell* picked = candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
        pool.erase(std::find(pool.begin(), pool.end(), picked));
        list.push_back(picked);
        previous = picked;
    }
    return list;
}

void ShopScreenPage::FinishRoulette(const std::function<void()>& finish) {
    SetIsInteractable(true);
    if (finish) finish();
}

void ShopScreenPage::PlayRouletteAnimation(CostValue* costValue, std::function<void()> onRouletteFinish) {
    for (ShopScreenCell* cell : Cells) {
        cell->SetIsInteractable(false);
        cell->Unselect(true);
    }
    std::vector<ShopScreenCell*> locked;
    for (ShopScreenCell* cell : Cells)
        if (cell->ShopItem && !cell->ShopItem->IsOpen()) locked.push_back(cell);
    if (locked.empty()) {
        FinishRoulette(onRouletteFinish);
        return;
    }
    if (locked.size() == 1) {
        BuyCell(locked[0], costValue, false);
        FinishRoulette(onRouletteFinish);
        return;
    }
    StartRoutine(RouletteRoutine(BuildSelectionList(locked), costValue, std::move(onRouletteFinish)));
}

Routine ShopScreenPage::RouletteRoutine(std::vector<ShopScreenCell*> list, CostValue* costValue,
                                        std::function<void()> finish) {
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        for (ShopScreenCell* cell : list)
            if (cell != list[i]) cell->UnselectRoulette();
        list[i]->SelectRoulette();
        if (onRouletteStep) onRouletteStep(list[i]);
        OnRouletteStep().Raise(list[i], n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f);
        if (i + 1 == n) {
            BuyCell(list[i], costValue, true);
            break;
        }
        float c = Mathf::Clamp01(rouletteDesc.selectedCurve.Evaluate(static_cast<float>(i) / static_cast<float>(n - 1)));
        co_await WaitForSeconds(rouletteDesc.delaysX + (rouletteDesc.delaysY - rouletteDesc.delaysX) * c);
    }
    FinishRoulette(finish);
}

void ShopScreenPage::BuyCell(ShopScreenCell* cell, CostValue* costValue, bool multiStep) {
    ShopItemBase* item = cell->ShopItem;
    ShopItemAdapter adapter(item, OwnedItemsCount());
    IShopItem* offered = item;
    if (costValue && costValue->CurrentCostType() == CostType::CoinsUpgradable) offered = &adapter;
    ShopManager::Instance()->Buy(offered, costValue, [cell, multiStep](const PurchaseResult& result) {
        if (result.purchaseResultState != PurchaseResultState::OK) return;
        if (multiStep) cell->UnselectRoulette();
        cell->Unselect(true);
        cell->PlaySkinOpen();
        cell->SetIsOpened(true);
        cell->Select(true);
        OnItemPurchased().Raise();
    });
}
