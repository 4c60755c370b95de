#pragma once
// The purchase handlers, one per cost type. Buy decides the state in this order: the cost
// cannot be paid (InsufficientFunds), the item is open (AlreadyPurchased), else OK; on OK the
// balance is written (and announced) before the item opens, and the callback runs last.
#include <functional>

#include "shop/PurchaseResult.h"

class CostValue;
class IShopItem;

using PurchaseCallback = std::function<void(const PurchaseResult&)>;

class Shop {
public:
    virtual ~Shop() = default;
    virtual CostType ShopCostType() const = 0;
    virtual bool CanPurchase(CostValue* costValue, IShopItem* contentItem) const = 0;
    virtual void Buy(IShopItem* shopItem, CostValue* costValue, const PurchaseCallback& onFinishPurchaseCallback);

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

class RewardedVideoShop : public Shop {
public:
    CostType ShopCostType() const override { return CostType::RewardedVideo; }
    bool CanPurchase(CostValue*, IShopItem*) const override { return false; }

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
