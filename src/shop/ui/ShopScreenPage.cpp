/*
 * Fills a shop page with cells and runs its purchases, either by a roulette over the locked cells
 * or for one chosen cell by video. PlayRouletteAnimation blocks the cells, picks the order of
 * highlights and starts a routine whose last highlighted cell is bought. Both ways meet in
 * BuyCell, which hands the item to the ShopManager and updates the cell when the result arrives. A
 * successful purchase selects the cell anew, which raises the cell's selection event, and then
 * raises OnItemPurchased.
 */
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
    // A page can be filled again: the old cells are destroyed and forgotten before new ones are
    // made.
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
    // A template's empty slots (a child "Slots") show only under cells: a page of two packs
    // is two cells, not two cells and seven empty holes.
    if (Transform* slots = GetTransform()->Find("Slots"))
        for (int i = 0; i < slots->ChildCount(); ++i)
            slots->GetChild(i)->GetGameObject()->SetActive(i < static_cast<int>(Cells.size()));
}

int ShopScreenPage::OwnedItemsCount() const {
    int count = 0;
    // Counts over the whole cost group, not just this page's cells, and leaves out default items,
    // which are not bought. BuyCell uses the number as the level that prices an upgradable cost.
    if (_groupInfo)
        for (ShopItemBase* item : _groupInfo->shopItems)
            if (item && item->IsOpen() && !item->isDefault) ++count;
    return count;
}

// Draws cells at random from a pool that is refilled only once empty, so each locked cell comes up
// once before one repeats. With A, B, C and five steps, the first three picks might be B, A, C;
// the pool then refills, C is held back for one step, and the fourth pick is A or B. The last
// entry is the cell that gets bought.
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
        // A picked cell leaves the pool and returns only with a refill, so this case arises when
        // there is a single locked cell; repeating it keeps the random range below from being
        // empty.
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
    // With nothing left to win, the cells are enabled again and the callback runs at once, without
    // a purchase.
    if (locked.empty()) {
        FinishRoulette(onRouletteFinish);
        return;
    }
    if (locked.size() == 1) {
        StartRoutine(SingleHighlightRoutine(locked[0], costValue, std::move(onRouletteFinish)));
        return;
    }
    StartRoutine(RouletteRoutine(BuildSelectionList(locked), costValue, std::move(onRouletteFinish)));
}

// The list and the callback are taken by value: a coroutine keeps its parameters in its own frame,
// so they last across the waits after the caller has returned.
Routine ShopScreenPage::RouletteRoutine(std::vector<ShopScreenCell*> list, CostValue* costValue,
                                        std::function<void()> finish) {
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        for (ShopScreenCell* cell : list)
            if (cell != list[i]) cell->UnselectRoulette();
        list[i]->SelectRoulette();
        if (onRouletteStep) onRouletteStep(list[i]);
        // The event carries the progress from 0 to 1: with five steps, the third (i = 2) gives 2 /
        // 4 = 0.5. A list of one reports 1 and avoids dividing by zero.
        OnRouletteStep().Raise(list[i], n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f);
        // The last step buys and leaves before the delay, so the division below is reached only
        // with n of at least 2.
        if (i + 1 == n) {
            BuyCell(list[i], costValue, true);
            break;
        }
        float c =
            Mathf::Clamp01(rouletteDesc.selectedCurve.Evaluate(static_cast<float>(i) / static_cast<float>(n - 1)));
        // The curve blends between the two delays: with delays of 0.1 and 0.5 and a curve value of
        // 0.25, the wait is 0.1 + 0.4 * 0.25 = 0.2 seconds.
        co_await WaitForSeconds(rouletteDesc.delaysX + (rouletteDesc.delaysY - rouletteDesc.delaysX) * c);
    }
    FinishRoulette(finish);
}

// The last candidate: two blinks of the highlight, then it is bought.
Routine ShopScreenPage::SingleHighlightRoutine(ShopScreenCell* cell, CostValue* costValue,
                                               std::function<void()> finish) {
    // Two blinks of 0.3 seconds on and 0.15 off take 0.9 seconds in all before the purchase.
    for (int blink = 0; blink < 2; ++blink) {
        cell->SelectRoulette();
        if (onRouletteStep) onRouletteStep(cell);
        OnRouletteStep().Raise(cell, blink == 0 ? 0.0f : 1.0f);
        co_await WaitForSeconds(0.3f);
        cell->UnselectRoulette();
        co_await WaitForSeconds(0.15f);
    }
    cell->SelectRoulette();
    BuyCell(cell, costValue, true);
    FinishRoulette(finish);
}

void ShopScreenPage::BuyWithVideo(ShopScreenCell* cell, CostValue* costValue, std::function<void()> finish) {
    // Here the callback goes along with the purchase and runs when its result arrives; the
    // roulette routines instead finish as soon as BuyCell returns.
    BuyCell(cell, costValue, false, std::move(finish));
}

void ShopScreenPage::BuyCell(ShopScreenCell* cell, CostValue* costValue, bool multiStep, std::function<void()> done) {
    ShopItemBase* item = cell->ShopItem;
    // With three items of the group owned besides the default, the adapter reports level 3. It is
    // offered only for the two upgradable cost types; other costs get the item itself.
    ShopItemAdapter adapter(item, OwnedItemsCount());
    IShopItem* offered = item;
    if (costValue && (costValue->CurrentCostType() == CostType::CoinsUpgradable ||
                      costValue->CurrentCostType() == CostType::GemsUpgradable))
        offered = &adapter;
    // A video purchase ends on a later frame, when the cell may be gone (the shop closed).
    Ref<ShopScreenCell> cellRef(cell);
    ShopManager::Instance()->Buy(
        offered, costValue,
        [cellRef, multiStep, done](const PurchaseResult& result) {
            ShopScreenCell* c = cellRef.Get();
            if (c && result.purchaseResultState == PurchaseResultState::OK) {
                if (multiStep) c->UnselectRoulette();
                // A pack is never owned: it stays unselected and keeps its look.
                if (!c->ShopItem || !c->ShopItem->consumable) {
                    // Select does nothing on a selected cell, so the cell is unselected first to
                    // make sure the event is raised. That event lets the popup equip the new item,
                    // before OnItemPurchased is raised below.
                    c->Unselect(true);
                    c->PlaySkinOpen();
                    c->SetIsOpened(true);
                    c->Select(true);
                }
                OnItemPurchased().Raise();
            }
            // Runs whatever the result and even if the cell is gone, so the caller is told of a
            // failed purchase too.
            if (done) done();
        },
        cell->GetTransform());
}
