#pragma once
// One page of a shop group: at most MaxCellsCount() cells, in catalogue order.
#include <functional>
#include <vector>

#include "platform/routine/Routine.h"

#include "platform/core/Event.h"
#include "platform/math/AnimationCurve.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "shop/ShopInfo.h"

class CostValue;
class ShopItemBase;
class ShopScreenCell;
class ShopScreenTab;

// Timing of the roulette highlight.
struct RouletteDesc {
    int selectedCount = 10;                                             // steps with three or more locked cells
    int twoObjectsSelectedCount = 3;                                    // steps with exactly two
    float delaysX = 0.05f;                                              // wait after the first step, seconds
    float delaysY = 0.3f;                                               // wait after the last waiting step, seconds
    AnimationCurve selectedCurve = AnimationCurve::Linear(0, 0, 1, 1);  // blends x to y over 0..1
};

class ShopScreenPage : public Component {
public:
    static Event<>& OnItemPurchased();
    // Raised at each step of a roulette with the step's place in it (0 first .. 1 last).
    static Event<ShopScreenCell*, float>& OnRouletteStep();

    TemplateRef cellTemplate;
    Transform* cellParent = nullptr;  // the page's own transform when unset
    int maxCellsCount = 9;
    RouletteDesc rouletteDesc;
    ShopInfo::ShopItemsGroupInfo* _groupInfo = nullptr;
    std::vector<ShopScreenCell*> Cells;

    // Cells per page; a value below 1 counts as 1.
    int MaxCellsCount() const { return maxCellsCount < 1 ? 1 : maxCellsCount; }
    bool ContainsClosedItems() const;
    void SetIsInteractable(bool value);

    void Initialize(const std::vector<ShopItemBase*>& shopItems, ShopScreenTab* tab,
                    ShopInfo::ShopItemsGroupInfo* groupInfo);

    // Charges `costValue` for one of the page's locked cells, picked by a slowing highlight
    // (a single locked cell still gets a short highlight before it is bought).
    void PlayRouletteAnimation(CostValue* costValue, std::function<void()> onRouletteFinish);
    // The highlight steps of a roulette over the locked cells (none twice in a row, each used
    // once before any is used again).
    std::vector<ShopScreenCell*> BuildSelectionList(const std::vector<ShopScreenCell*>& locked) const;
    // Items of the group that are open and not default: the level an upgradable cost prices.
    int OwnedItemsCount() const;
    // Buys the cell's item with a rewarded video; `finish` runs when the placement has ended.
    void BuyWithVideo(ShopScreenCell* cell, CostValue* costValue, std::function<void()> finish);
    // Called with each highlighted cell (tests and the trace).
    std::function<void(ShopScreenCell*)> onRouletteStep;

private:
    Routine RouletteRoutine(std::vector<ShopScreenCell*> list, CostValue* costValue, std::function<void()> finish);
    Routine SingleHighlightRoutine(ShopScreenCell* cell, CostValue* costValue, std::function<void()> finish);
    void BuyCell(ShopScreenCell* cell, CostValue* costValue, bool multiStep, std::function<void()> done = {});
    void FinishRoulette(const std::function<void()>& finish);
};
