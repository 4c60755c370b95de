#pragma once
// An item with the costs it can be bought for.
#include <vector>

#include "platform/core/Random.h"

class ShopItemBase;
class CostValue;

class ShopItemCostPair {
public:
    static ShopItemCostPair CreatePair(ShopItemBase* shopItem, const std::vector<CostValue*>& costValues) {
        ShopItemCostPair pair;
        pair.shopItem = shopItem;
        pair.costValues = costValues;
        return pair;
    }
    ShopItemBase* ShopItem() const { return shopItem; }
    const std::vector<CostValue*>& CostValues() const { return costValues; }
    // A uniformly random cost of the pair; false when it has none.
    bool TryGetCurrentCost(CostValue*& cost) const {
        if (costValues.empty()) return false;
        cost = costValues[static_cast<size_t>(Random::Range(0, static_cast<int>(costValues.size())))];
        return true;
    }

    ShopItemBase* shopItem = nullptr;
    std::vector<CostValue*> costValues;
};
