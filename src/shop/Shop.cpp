#include "shop/Shop.h"

#include "platform/core/Trace.h"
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
    // The order matters: the price is asked for only once both casts have succeeded, and a null
    // cost or item fails its cast.
    return cost && upgradable && cost->TryGetCost(upgradable->CurrentLevel(), price);
}

// Each type other than Gems reads the coins; without statistics the balance counts as 0.
int Balance(ItemType type) {
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return 0;
    return type == ItemType::Gems ? stats->GemsCount().Value() : stats->CoinsCount().Value();
}

// What a purchase stores, taken before it and traced once its transaction has committed: the
// balance changes, whether the item is owned now, the skin equipped after it.
struct PurchaseTrace {
    int coins = 0, gems = 0;
    PurchaseTrace() : coins(Balance(ItemType::Coins)), gems(Balance(ItemType::Gems)) {}
    void Write(IShopItem* item, const char* how) const {
        if (!Trace::Enabled() || !item) return;
        std::string equipped;
        if (StatisticsManager* stats = StatisticsManager::Instance())
            stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, equipped);
        TraceEvent("purchase")
            .Field("item", item->PurchaseKey())
            .Field("with", how)
            .Field("coins", Balance(ItemType::Coins) - coins)
            .Field("gems", Balance(ItemType::Gems) - gems)
            .Field("owned", item->IsOpen())
            .Field("equipped", equipped);
    }
};

// Takes `price` from the balance and returns the balance the counters showed before.
int Charge(ItemType type, int price) {
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return 0;
    int from = stats->ShownBalance(type);  // what the counters showed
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
        // The price, the item and what the caller does with it (equipping a skin) are stored
        // together: a kill between them neither takes the coins without the item nor gives
        // the item for nothing.
        PurchaseTrace trace;
        CustomPlayerPrefs::Transaction transaction;
        Pay(shopItem, costValue);
        shopItem->Open(costValue->OpenMethodType(), origin);
        result.purchaseResultState = PurchaseResultState::OK;
        if (onFinishPurchaseCallback) onFinishPurchaseCallback(result);
        if (transaction.Commit()) trace.Write(shopItem, ToString(costValue->CurrentCostType()));
        return;
    }
    if (onFinishPurchaseCallback) onFinishPurchaseCallback(result);
}

bool CoinsShop::CanPurchase(CostValue* costValue, IShopItem*) const {
    auto* cost = dynamic_cast<CoinsCostValue*>(costValue);
    return cost && Balance(ItemType::Coins) >= cost->CoinsValue();
}

void CoinsShop::Pay(IShopItem*, CostValue* costValue) {
    // The unchecked cast depends on the dynamic_cast in CanPurchase.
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
                    // The item, what opening it pays (a pack's coins) and what the caller does
                    // with it reach the save file together, when the video is completed.
                    PurchaseTrace trace;
                    CustomPlayerPrefs::Transaction transaction;
                    result.shopContentItem->Open(result.cost->OpenMethodType(), hadOrigin ? from.Get() : nullptr);
                    result.purchaseResultState = PurchaseResultState::OK;
                    finish(result);
                    if (transaction.Commit()) trace.Write(result.shopContentItem, "video");
                    return;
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
