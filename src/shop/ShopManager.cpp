/*
 * Owns the shop's items and costs, links them into the catalogue and passes each purchase to the
 * handler for its cost type. The owning lists keep the objects alive, while the plain pointer
 * lists, the catalogue and the lookup maps only refer to them. Items and costs must be loaded and
 * keyed before a catalogue is resolved, since it finds them by key. The lookup maps are built on
 * first request, so code that changes the item list or the catalogue has to call ResetCaches
 * afterwards.
 */
#include "shop/ShopManager.h"

#include <cerrno>
#include <cstdlib>

#include "platform/assets/JsonWriter.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"
#include "shop/CoinsShopItem.h"
#include "shop/GemsShopItem.h"
#include "shop/PlayerSkinShopItem.h"

namespace {
// Maps the authored class name to a new object; null for an unknown name lets Deserialize report
// the entry and go on with the next.
std::unique_ptr<ShopItemBase> MakeItem(const std::string& name) {
    if (name == "CoinsShopItem") return std::make_unique<CoinsShopItem>();
    if (name == "GemsShopItem") return std::make_unique<GemsShopItem>();
    if (name == "PlayerSkinShopItem") return std::make_unique<PlayerSkinShopItem>();
    return nullptr;
}

std::unique_ptr<CostValue> MakeCost(const std::string& name) {
    if (name == "CoinsCostValue") return std::make_unique<CoinsCostValue>();
    if (name == "CoinsUpgradableCostValue") return std::make_unique<CoinsUpgradableCostValue>();
    if (name == "GemsUpgradableCostValue") return std::make_unique<GemsUpgradableCostValue>();
    if (name == "RewardedVideoCostValue") return std::make_unique<RewardedVideoCostValue>();
    return nullptr;
}

// A key must be a 32-bit decimal integer.
bool ParseKey(const std::string& key, int& out) {
    // Tested apart because strtoll gives 0 for an empty text and leaves `end` on the terminator,
    // which would pass as the key 0.
    if (key.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good key.
    errno = 0;
    // Parsed wider than the result so that the range can be checked: "3000000000" fits a long long
    // but exceeds INT32_MAX and is refused. "12a" is refused because `end` stops at the letter.
    long long v = std::strtoll(key.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// Gives every key-less asset a new identifier, after checking the authored ones.
template <class T, class GetKey, class SetKey>
void AssignKeys(const std::vector<T*>& assets, GetKey getKey, SetKey setKey) {
    // The set of taken identifiers is static and shared by items and costs, so it is emptied
    // before and after each run; an item and a cost may therefore have the same number. Authored
    // keys are all registered in the first pass, so that a number drawn in the second cannot
    // collide with one further down the list.
    UniqueIDCreater::Clear();
    for (T* a : assets) {
        const std::string& key = getKey(a);
        if (key.empty()) continue;
        int id;
        // Keys are compared as numbers: after "7", the key "007" is reported as well. A reported
        // asset keeps its key.
        if (!ParseKey(key, id) || !UniqueIDCreater::AddID(id)) Log::Error("Cannot parse ID [" + key + "]");
    }
    for (T* a : assets) {
        if (!getKey(a).empty()) continue;
        int id = UniqueIDCreater::GetNewID();
        // The asset stays without a key, and the remaining ones are still tried.
        if (id < 0) {
            Log::Error("No free ID left for a shop asset");
            continue;
        }
        setKey(a, std::to_string(id));
    }
    UniqueIDCreater::Clear();
}
}  // namespace

// FindShop takes the first handler whose type matches, so a cost type without an entry here cannot
// be bought: CanPurchase gives false and Buy reports Error.
ShopManager::ShopManager() {
    _shops.push_back(std::make_unique<CoinsShop>());
    _shops.push_back(std::make_unique<RewardedVideoShop>());
    _shops.push_back(std::make_unique<CoinsUpgradableShop>());
    _shops.push_back(std::make_unique<GemsUpgradableShop>());
}

ShopManager::~ShopManager() {
    // The subscribed callback captures `this`, so it must not outlive the object.
    if (quitHandle_) Scene::ApplicationQuitting().Unsubscribe(quitHandle_);
}

// Items and costs come before the catalogue because Convert looks them up by key; in the other
// order every key would be dropped. An entry with an unknown class is reported and skipped without
// stopping the load.
void ShopManager::Deserialize(const Json& json, JsonReader& reader) {
    if (const Json* items = JsonFields::Array(json, "shopItems")) {
        for (size_t i = 0; i < items->size(); ++i) {
            const Json& entry = (*items)[i];
            std::string cls;
            JsonFields::Get(entry, "class", cls);
            std::unique_ptr<ShopItemBase> item = MakeItem(cls);
            if (!item) {
                reader.Error("shopItems[" + std::to_string(i) + "].class", "names no item class ('" + cls + "')");
                continue;
            }
            item->ReadAuthored(entry, reader);
            AddItem(std::move(item));
        }
    }
    if (const Json* costs = JsonFields::Array(json, "costValues")) {
        for (size_t i = 0; i < costs->size(); ++i) {
            const Json& entry = (*costs)[i];
            std::string cls;
            JsonFields::Get(entry, "class", cls);
            std::unique_ptr<CostValue> cost = MakeCost(cls);
            if (!cost) {
                reader.Error("costValues[" + std::to_string(i) + "].class", "names no cost class ('" + cls + "')");
                continue;
            }
            cost->ReadAuthored(entry, reader);
            AddCost(std::move(cost));
        }
    }
    // The subtree is turned back into text so that the authored catalogue goes through the same
    // FromJson as a serialised one.
    if (json.is_object() && json.contains("shopInfo")) {
        ShopInfosSerializable info;
        if (ShopInfosSerializable::FromJson(json["shopInfo"].dump(), info))
            shopInfo = info.Convert(costValues, shopItems);
        else
            reader.Error("shopInfo", "is not a catalogue");
    }
    ResetCaches();
}

// The plain pointer is taken before the move, which empties `item`. It stays valid as the owning
// vector grows, since only the unique_ptrs are relocated, not the items.
ShopItemBase* ShopManager::AddItem(std::unique_ptr<ShopItemBase> item) {
    ShopItemBase* raw = item.get();
    ownedItems_.push_back(std::move(item));
    shopItems.push_back(raw);
    ResetCaches();
    return raw;
}

// No cache reset is needed: the cached costs are taken from the catalogue, not from this list.
CostValue* ShopManager::AddCost(std::unique_ptr<CostValue> cost) {
    CostValue* raw = cost.get();
    ownedCosts_.push_back(std::move(cost));
    costValues.push_back(raw);
    return raw;
}

// Flags and maps must be reset together. The maps are filled with emplace, which does not
// overwrite, so an old entry left behind would survive the rebuild.
void ShopManager::ResetCaches() {
    itemsSetBuilt_ = costsSetBuilt_ = typedSetBuilt_ = false;
    _cachedShopItemsSet.clear();
    _cachedShopItemsCostsSet.clear();
    _cachedTypedShopItemsSet.clear();
}

// The handle check keeps a repeated call from subscribing twice. The costs are released when the
// application quits, through that subscription.
void ShopManager::OnInstanceCreated() {
    AssetSingleton<ShopManager>::OnInstanceCreated();
    for (CostValue* c : costValues) c->Initialize();
    if (!quitHandle_) quitHandle_ = Scene::ApplicationQuitting().Subscribe([this] { Release(); });
}

void ShopManager::Release() {
    for (CostValue* c : costValues) c->Release();
}

// The flag, not the map's size, marks it as built, so an empty result is not computed again. Items
// without a key are left out, and of two items sharing a key the first is kept.
const std::unordered_map<std::string, ShopItemBase*>& ShopManager::ShopItemsSet() {
    if (!itemsSetBuilt_) {
        itemsSetBuilt_ = true;
        for (ShopItemBase* item : shopItems)
            if (item && !item->ContentKey().empty()) _cachedShopItemsSet.emplace(item->ContentKey(), item);
    }
    return _cachedShopItemsSet;
}

// An item listed in several groups gets the costs of the first one only, because emplace ignores
// the later ones.
const std::unordered_map<ShopItemBase*, std::vector<CostValue*>>& ShopManager::ShopItemsCostsSet() {
    if (!costsSetBuilt_) {
        costsSetBuilt_ = true;
        for (const auto& type : shopInfo.data)
            for (const auto& group : type.costsGroups)
                for (ShopItemBase* item : group.shopItems)
                    if (item) _cachedShopItemsCostsSet.emplace(item, group.costsValues);
    }
    return _cachedShopItemsCostsSet;
}

// Filled from two sources, the catalogue first. If it lists only PlayerSkin while the item list
// also holds two Coins items, PlayerSkin gets its catalogue items in display order and Coins gets
// both from the second pass.
const ShopManager::TypedItems& ShopManager::TypedShopItemsSet() {
    if (!typedSetBuilt_) {
        typedSetBuilt_ = true;
        for (const auto& type : shopInfo.data) {
            if (_cachedTypedShopItemsSet.count(type.type)) continue;
            ItemList list;
            for (const auto& group : type.costsGroups)
                for (ShopItemBase* item : group.shopItems)
                    if (item) list.push_back(item);
            _cachedTypedShopItemsSet.emplace(type.type, std::move(list));
        }
        // A type the catalogue names is passed over even if its list came out empty, so leaving a
        // type's groups empty there hides its items from TryGetAll.
        for (ShopItemBase* item : shopItems) {
            if (!item || _cachedTypedShopItemsSet.count(item->CurrentItemType())) continue;
            ItemList list;
            for (ShopItemBase* other : shopItems)
                if (other && other->CurrentItemType() == item->CurrentItemType()) list.push_back(other);
            _cachedTypedShopItemsSet.emplace(item->CurrentItemType(), std::move(list));
        }
    }
    return _cachedTypedShopItemsSet;
}

// `shopItem` is written only on success.
bool ShopManager::TryGetShopItem(const std::string& itemKey, ShopItemBase*& shopItem) {
    const auto& set = ShopItemsSet();
    auto it = set.find(itemKey);
    if (it == set.end()) return false;
    shopItem = it->second;
    return true;
}

// Falls back in steps: the item with this key if it has the wanted type, then the type's first
// default item, then a random one. Without a default, repeated calls can therefore return
// different items. It fails only when the type has no items.
bool ShopManager::TryGetCurrentOrDefaultShopItem(const std::string& itemKey, ItemType itemType,
                                                 ShopItemBase*& shopItemBase) {
    ShopItemBase* found = nullptr;
    if (TryGetShopItem(itemKey, found) && found->CurrentItemType() == itemType) {
        shopItemBase = found;
        return true;
    }
    ItemList all;
    if (!TryGetAll(itemType, all)) {
        shopItemBase = nullptr;
        return false;
    }
    for (ShopItemBase* item : all)
        if (item->IsDefault()) {
            shopItemBase = item;
            return true;
        }
    // The index is valid because TryGetAll returned true, which it does only for a non-empty list.
    shopItemBase = all[static_cast<size_t>(Random::Range(0, static_cast<int>(all.size())))];
    return true;
}

// Gives a copy, so the caller may change the list without touching the cache. An unknown type and
// a type with no items both return false with an empty list.
bool ShopManager::TryGetAll(ItemType type, ItemList& ousShopItems) {
    const auto& typed = TypedShopItemsSet();
    auto it = typed.find(type);
    if (it == typed.end()) {
        ousShopItems.clear();
        return false;
    }
    ousShopItems = it->second;
    return !ousShopItems.empty();
}

bool ShopManager::TryGetAll(ItemType type, bool opened, ItemList& ousShopItems) {
    ousShopItems.clear();
    const auto& typed = TypedShopItemsSet();
    auto it = typed.find(type);
    if (it == typed.end()) return false;
    for (ShopItemBase* item : it->second)
        if (item->IsOpen() == opened) ousShopItems.push_back(item);
    return !ousShopItems.empty();
}

// Null costs end here, which lets CanPurchase and Buy pass their argument on unchecked.
Shop* ShopManager::FindShop(CostValue* costValue) const {
    if (!costValue) return nullptr;
    for (const auto& shop : _shops)
        if (shop->ShopCostType() == costValue->CurrentCostType()) return shop.get();
    return nullptr;
}

bool ShopManager::CanPurchase(CostValue* costValue, IShopItem* shopItemBase) {
    Shop* shop = FindShop(costValue);
    return shop && shop->CanPurchase(costValue, shopItemBase);
}

// Searches the costs of the first catalogue group that holds the item. A null cost is harmless, as
// dynamic_cast turns it into null.
RewardedVideoCostValue* ShopManager::VideoCostOf(ShopItemBase* item) {
    const auto& costs = ShopItemsCostsSet();
    auto it = costs.find(item);
    if (it == costs.end()) return nullptr;
    for (CostValue* cost : it->second)
        if (auto* video = dynamic_cast<RewardedVideoCostValue*>(cost)) return video;
    return nullptr;
}

// Without a matching handler the caller still gets an answer: the callback, if there is one, runs
// at once with Error. Otherwise the handler is responsible for calling it.
void ShopManager::Buy(IShopItem* shopItemBase, CostValue* costValue, const PurchaseCallback& onFinishPurchaseCallback,
                      Transform* origin) {
    if (Shop* shop = FindShop(costValue)) {
        shop->Buy(shopItemBase, costValue, onFinishPurchaseCallback, origin);
        return;
    }
    if (!onFinishPurchaseCallback) return;
    PurchaseResult result;
    result.purchaseResultState = PurchaseResultState::Error;
    result.cost = costValue;
    result.shopContentItem = shopItemBase;
    onFinishPurchaseCallback(result);
}

// For each cost, one random item of its group that is neither open nor default is drawn and
// tested, and the first success ends the search. The candidates are collected in the shared
// scratch_ list, refilled for each cost, so nothing called from this loop may use that list.
bool ShopManager::CanPurchaseAnyItem(ItemType itemType) {
    for (const auto& type : shopInfo.data) {
        if (type.type != itemType) continue;
        for (const auto& group : type.costsGroups) {
            for (CostValue* cost : group.costsValues) {
                ItemList& candidates = scratch_;
                candidates.clear();
                for (ShopItemBase* item : group.shopItems)
                    if (item && !item->IsOpen() && !item->IsDefault()) candidates.push_back(item);
                if (candidates.empty()) continue;
                ShopItemBase* pick =
                    candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
                if (CanPurchase(cost, pick)) return true;
            }
        }
    }
    return false;
}

// The types are written out by hand; a new ItemType has to be added here to be counted.
bool ShopManager::CanPurchaseAnyShopItem() {
    for (ItemType t : {ItemType::None, ItemType::Coins, ItemType::Gems, ItemType::MazeParts, ItemType::PlayerSkin})
        if (CanPurchaseAnyItem(t)) return true;
    return false;
}

// Rebuilds the list from the owned items in the order they were added and gives keys to those
// without one. The caches are reset because new keys change what ShopItemsSet holds.
void ShopManager::CollectAllShopItems() {
    std::vector<ShopItemBase*> all;
    for (auto& item : ownedItems_) all.push_back(item.get());
    shopItems.clear();
    AssignKeys(
        all, [](ShopItemBase* i) -> const std::string& { return i->ContentKey(); },
        [](ShopItemBase* i, const std::string& k) { i->SetContentKey(k); });
    shopItems = all;
    ResetCaches();
}

void ShopManager::CollectAllCostValues() {
    std::vector<CostValue*> all;
    for (auto& cost : ownedCosts_) all.push_back(cost.get());
    costValues.clear();
    AssignKeys(
        all, [](CostValue* c) -> const std::string& { return c->CostKey(); },
        [](CostValue* c, const std::string& k) { c->SetCostKey(k); });
    costValues = all;
}

// Keys are assigned first, so that Convert does not write empty ones for newly added assets.
void ShopManager::SerializeShopInfo() {
    CollectAllCostValues();
    CollectAllShopItems();
    shopInfoSerializedString = shopInfo.Convert().ToJson();
}

// A text that cannot be read leaves the current catalogue in place.
void ShopManager::DeserializeShopInfo() {
    CollectAllCostValues();
    CollectAllShopItems();
    ShopInfosSerializable info;
    if (ShopInfosSerializable::FromJson(shopInfoSerializedString, info)) ApplyRemotes(info);
}

// Replaces the whole catalogue instead of merging; an empty one is ignored, so it cannot wipe out
// the shop.
void ShopManager::ApplyRemotes(const ShopInfosSerializable& shopInfosSerializable) {
    if (shopInfosSerializable.data.empty()) return;
    shopInfo = shopInfosSerializable.Convert(costValues, shopItems);
    ResetCaches();
}

void ShopManager::SerializeCostValues() {
    CollectAllCostValues();
    CollectAllShopItems();
    costValuesSerializedString = CostsInfosSerializable::CreateData(costValues).ToJson();
}

// Costs need their keys before the stored values can be matched to them.
void ShopManager::DeserializeCostValues() {
    CollectAllCostValues();
    CollectAllShopItems();
    CostsInfosSerializable info;
    if (CostsInfosSerializable::FromJson(costValuesSerializedString, info)) ApplyRemotes(info);
}

// Values are changed inside the existing cost objects, so the catalogue and caches that point at
// them need no rebuild.
void ShopManager::ApplyRemotes(const CostsInfosSerializable& costsInfosSerializable) {
    if (costsInfosSerializable.data.empty()) return;
    CostsInfosSerializable::SetValuesData(costsInfosSerializable, costValues);
}
