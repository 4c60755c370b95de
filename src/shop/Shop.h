#pragma once
// The purchase handlers, one per cost type. Buy decides the state in this order: the cost
// cannot be paid (InsufficientFunds), the item is open (AlreadyPurchased), else OK; on OK the
// balance is written (and announced) before the item opens, and the callback runs last. Pay
// and Open happen together in Buy's one success branch: that is the purchase's one call path.
// A rewarded-video purchase finishes later, when its placement has ended.
#include <functional>

#include "shop/PurchaseResult.h"

class CostValue;
class IShopItem;
class Transform;

using PurchaseCallback = std::function<void(const PurchaseResult&)>;

class Shop {
public:
    virtual ~Shop() = default;
    virtual CostType ShopCostType() const = 0;
    virtual bool CanPurchase(CostValue* costValue, IShopItem* contentItem) const = 0;
    // `origin`: where a bought pack's coins or gems start their flight (null: the effect's own).
    virtual void Buy(IShopItem* shopItem, CostValue* costValue, const PurchaseCallback& onFinishPurchaseCallback,
                     Transform* origin = nullptr);

protected:
    // Pays the cost on success (the item opens afterwards).
    virtual void Pay(IShopItem* shopItem, CostValue* costValue) = 0;
};

class CoinsShop : public Shop {
public:
    CostType ShopCostType() const override { return CostType::Coins; }
    bool CanPurchase(CostValue* costValue, IShopItem* contentItem) const override;

protected:
    void Pay(IShopItem* shopItem, CostValue* costValue) override;
};

// Pays with a completed rewarded-video placement (the cost's adRewardedPlace). Refused
// (InsufficientFunds) while the placement is not available; an open item is AlreadyPurchased.
// Otherwise the placement is shown and the result comes when it ends: completed opens the
// item (OK), skipped gives Cancelled, a failure Error; nothing is given but on completion.
class RewardedVideoShop : public Shop {
public:
    CostType ShopCostType() const override { return CostType::RewardedVideo; }
    bool CanPurchase(CostValue* costValue, IShopItem* contentItem) const override;
    void Buy(IShopItem* shopItem, CostValue* costValue, const PurchaseCallback& onFinishPurchaseCallback,
             Transform* origin = nullptr) override;

protected:
    void Pay(IShopItem*, CostValue*) override {}
};

class CoinsUpgradableShop : public Shop {
public:
    CostType ShopCostType() const override { return CostType::CoinsUpgradable; }
    bool CanPurchase(CostValue* costValue, IShopItem* contentItem) const override;

protected:
    void Pay(IShopItem* shopItem, CostValue* costValue) override;
};

class GemsUpgradableShop : public Shop {
public:
    CostType ShopCostType() const override { return CostType::GemsUpgradable; }
    bool CanPurchase(CostValue* costValue, IShopItem* contentItem) const override;

protected:
    void Pay(IShopItem* shopItem, CostValue* costValue) override;
};
