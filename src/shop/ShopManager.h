#pragma once
// The shop: every item and cost of the game and the catalogue (content/settings/
// ShopManager.json), lookups by key and type, and purchases through one shop per cost type.
//
// The file lists items and costs as objects with a "class" (CoinsShopItem, GemsShopItem,
// PlayerSkinShopItem; CoinsCostValue, CoinsUpgradableCostValue, GemsUpgradableCostValue,
// RewardedVideoCostValue) and the catalogue with keys in place of references:
//   "shopInfo": {"data": [{"type": 11, "costsGroups": [{"groupKey": "Skins",
//                 "buttonsGroupType": 0, "costsKeys": ["101"], "itemsKeys": ["1", "2"]}]}]}
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/AssetSingleton.h"
#include "shop/Costs.h"
#include "shop/Shop.h"
#include "shop/ShopIds.h"
#include "shop/ShopInfo.h"
#include "shop/ShopItemBase.h"

class ShopManager : public AssetSingleton<ShopManager> {
public:
    using ItemList = std::vector<ShopItemBase*>;
    using TypedItems = std::unordered_map<ItemType, ItemList, ItemTypeComparer, ItemTypeComparer>;

    ShopManager();
    ~ShopManager() override;

    void Deserialize(const Json& json, JsonReader& reader) override;
    // Initialises every cost in order and releases them when the application quits.
    void OnInstanceCreated() override;
    void Release();

    const ShopInfo& GetShopInfo() const { return shopInfo; }
    const ItemList& ShopItems() const { return shopItems; }
    const std::vector<CostValue*>& CostValues() const { return costValues; }

    const std::unordered_map<std::string, ShopItemBase*>& ShopItemsSet();
    const std::unordered_map<ShopItemBase*, std::vector<CostValue*>>& ShopItemsCostsSet();
    const TypedItems& TypedShopItemsSet();

    bool TryGetShopItem(const std::string& itemKey, ShopItemBase*& shopItem);
    // The item of that key if it has that type, otherwise the type's default item (or a random
    // one of the type when none is default); false when the type has no items.
    bool TryGetCurrentOrDefaultShopItem(const std::string& itemKey, ItemType itemType, ShopItemBase*& shopItemBase);
    bool TryGetAll(ItemType type, ItemList& ousShopItems);
    // The open (or locked) items of a type, in catalogue order, in a new list.
    bool TryGetAll(ItemType type, bool opened, ItemList& ousShopItems);

    bool CanPurchase(CostValue* costValue, IShopItem* shopItemBase);
    // `origin`: where a bought pack's flight starts (null: the collect effect's own place).
    void Buy(IShopItem* shopItemBase, CostValue* costValue, const PurchaseCallback& onFinishPurchaseCallback,
             Transform* origin = nullptr);
    // The rewarded-video cost among the item's catalogue costs, or null.
    RewardedVideoCostValue* VideoCostOf(ShopItemBase* item);
    bool CanPurchaseAnyItem(ItemType itemType);
    bool CanPurchaseAnyShopItem();

    // Authoring steps (tools; nothing in the running game calls them).
    void CollectAllShopItems();
    void CollectAllCostValues();
    void SerializeShopInfo();
    void DeserializeShopInfo();
    void ApplyRemotes(const ShopInfosSerializable& shopInfosSerializable);
    void SerializeCostValues();
    void DeserializeCostValues();
    void ApplyRemotes(const CostsInfosSerializable& costsInfosSerializable);

    // Adds an item or cost that the manager then owns (tools and tests).
    ShopItemBase* AddItem(std::unique_ptr<ShopItemBase> item);
    CostValue* AddCost(std::unique_ptr<CostValue> cost);
    ShopInfo& MutableShopInfo() { return shopInfo; }

    std::string shopInfoSerializedString;
    std::string costValuesSerializedString;

private:
    Shop* FindShop(CostValue* costValue) const;
    void ResetCaches();

    std::vector<std::unique_ptr<ShopItemBase>> ownedItems_;  // every item asset
    std::vector<std::unique_ptr<CostValue>> ownedCosts_;     // every cost asset
    ItemList shopItems;
    std::vector<CostValue*> costValues;
    ShopInfo shopInfo;
    std::vector<std::unique_ptr<Shop>> _shops;
    bool itemsSetBuilt_ = false, costsSetBuilt_ = false, typedSetBuilt_ = false;
    std::unordered_map<std::string, ShopItemBase*> _cachedShopItemsSet;
    std::unordered_map<ShopItemBase*, std::vector<CostValue*>> _cachedShopItemsCostsSet;
    TypedItems _cachedTypedShopItemsSet;
    EventHandle quitHandle_ = 0;
    ItemList scratch_;  // reused by CanPurchaseAnyItem, which the shop's badges ask often
};
