#pragma once
// The outcome of a purchase: its state, the cost offered and the item offered.
#include "core/Enums.h"

class CostValue;
class IShopItem;

struct PurchaseResult {
    PurchaseResultState purchaseResultState = PurchaseResultState::None;
    CostValue* cost = nullptr;
    IShopItem* shopContentItem = nullptr;
};
