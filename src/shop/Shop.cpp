#include "shop/Shop.h"

#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "progress/CustomPlayerPrefs.h"
#include "progress/StatisticsManager.h"
#include "shop/Costs.h"
#include "shop/RewardedPlacements.h"
#include "shop/ShopInterfaces.h"
#include "shop/ShopUiHooks.h"

namespace {
constexpr float kCounterDuration = 0.3f;

// The price of an upgradable cost for an upgradable item; false when either is missing or
// the price cannot be paid.
template <class Cost>
bool UpgradablePrice(CostValue* costValue, IShopItem* item, int& price) {
    auto* cost = dynamic_cast<Cost*>(costValue);
    auto* upgradable = dynamic_cast<IUpgradableShopItem*>(item);
    return cost && upgradable && cost->TryGetCost(upgradable->CurrentLevel(), price);
}

int Balance(ItemType type) {
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return 0;
    return type == ItemType::Gems ? stats->GemsCount().Value() : stats->CoinsCount().Value();
}

// Takes `price` from the balance and returns the balance before.
int Charge(ItemType type, int price) {
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return 0;
    int from = Balance(type);
    if (type == ItemType::Gems)
        stats->RemoveGems(price, "");
    else
        stats->RemoveCoins(price, "");
    return from;
}
}  // namespace

void Shop::Buy(IShopItem* shopItem, CostValue* costValue, const PurchaseCallback& onFinishPurchaseCallback,
               Transform* origin) {
    PurchaseResult result;
    result.cost = costValue;
    result.shopContentItem = shopItem;
    if (!CanPurchase(costValue, shopItem)) {
        result.purchaseResultState = PurchaseResultState::InsufficientFunds;
    } else if (!shopItem || shopItem->IsOpen()) {
        result.purchaseResultState = shopItem ? PurchaseResultState::AlreadyPurchased : PurchaseResultState::Error;
    } else {
        // The price and the item are stored together: a kill between them neither takes the
        // coins without the item nor gives the item for nothing.
        CustomPlayerPrefs::Transaction transaction;
        Pay(shopItem, costValue);
        shopItem->Open(costValue->OpenMethodType(), origin);
        transaction.Commit();
        result.purchaseResultState = PurchaseResultState::OK;
    }
    if (onFinishPurchaseCallback) onFinishPurchaseCallback(result);
}

bool CoinsShop::CanPurchase(CostValue* costValue, IShopItem*) const {
    auto* cost = dynamic_cast<CoinsCostValue*>(costValue);
    return cost && Balance(ItemType::Coins) >= cost->CoinsValue();
}

void CoinsShop::Pay(IShopItem*, CostValue* costValue) {
    int price = static_cast<CoinsCostValue*>(costValue)->CoinsValue();
    int from = Charge(ItemType::Coins, price);
    ShopUiHooks::GameScreenCounter(ItemType::Coins, from, Balance(ItemType::Coins), kCounterDuration);
}

bool CoinsUpgradableShop::CanPurchase(CostValue* costValue, IShopItem* contentItem) const {
    int price;
    return UpgradablePrice<CoinsUpgradableCostValue>(costValue, contentItem, price) &&
           Balance(ItemType::Coins) >= price;
}

void CoinsUpgradableShop::Pay(IShopItem* shopItem, CostValue* costValue) {
    int price = 0;
    UpgradablePrice<CoinsUpgradableCostValue>(costValue, shopItem, price);
    int from = Charge(ItemType::Coins, price);
    ShopUiHooks::SharedCounter(ItemType::Coins, from, Balance(ItemType::Coins), kCounterDuration);
}

bool GemsUpgradableShop::CanPurchase(CostValue* costValue, IShopItem* contentItem) const {
    int price;
    return UpgradablePrice<GemsUpgradableCostValue>(costValue, contentItem, price) && Balance(ItemType::Gems) >= price;
}

void GemsUpgradableShop::Pay(IShopItem* shopItem, CostValue* costValue) {
    int price = 0;
    UpgradablePrice<GemsUpgradableCostValue>(costValue, shopItem, price);
    int from = Charge(ItemType::Gems, price);
    ShopUiHooks::SharedCounter(ItemType::Gems, from, Balance(ItemType::Gems), kCounterDuration);
}

bool RewardedVideoShop::CanPurchase(CostValue* costValue, IShopItem*) const {
    auto* cost = dynamic_cast<RewardedVideoCostValue*>(costValue);
    return cost && RewardedPlacements::IsAvailable(cost->AdRewardedPlace());
}

void RewardedVideoShop::Buy(IShopItem* shopItem, CostValue* costValue, const PurchaseCallback& onFinishPurchaseCallback,
                            Transform* origin) {
    PurchaseResult result;
    result.cost = costValue;
    result.shopContentItem = shopItem;
    auto finish = [onFinishPurchaseCallback](const PurchaseResult& r) {
        if (onFinishPurchaseCallback) onFinishPurchaseCallback(r);
    };
    if (!CanPurchase(costValue, shopItem)) {
        result.purchaseResultState = PurchaseResultState::InsufficientFunds;
        return finish(result);
    }
    if (!shopItem || shopItem->IsOpen()) {
        result.purchaseResultState = shopItem ? PurchaseResultState::AlreadyPurchased : PurchaseResultState::Error;
        return finish(result);
    }
    // Items are assets that live for the run; the origin may be gone by the time the placement ends.
    Ref<Transform> from(origin);
    bool hadOrigin = origin != nullptr;
    const std::string placement = static_cast<RewardedVideoCostValue*>(costValue)->AdRewardedPlace();
    RewardedPlacements::Show(placement, [result, finish, from, hadOrigin](RewardedVideoResult outcome) mutable {
        switch (outcome) {
            case RewardedVideoResult::Completed:
                if (result.shopContentItem->IsOpen()) {
                    result.purchaseResultState = PurchaseResultState::AlreadyPurchased;
                } else {
                    result.shopContentItem->Open(result.cost->OpenMethodType(), hadOrigin ? from.Get() : nullptr);
                    result.purchaseResultState = PurchaseResultState::OK;
                }
                break;
            case RewardedVideoResult::Skipped:
                result.purchaseResultState = PurchaseResultState::Cancelled;
                break;
            default:
                result.purchaseResultState = PurchaseResultState::Error;
                break;
        }
        finish(result);
    });
}
