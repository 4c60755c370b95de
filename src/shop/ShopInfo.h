#pragma once
// The shop catalogue: per item type (one shop tab each, in display order), groups of items that
// share a list of costs; and its serialised forms, with keys in place of references.
#include <string>
#include <vector>

#include "core/Enums.h"

class CostValue;
class ShopItemBase;
struct ShopInfosSerializable;

struct ShopInfo {
    struct ShopItemsGroupInfo {
        std::string groupKey;
        ButtonsGroupType buttonsGroupType = ButtonsGroupType::Coins;
        std::vector<CostValue*> costsValues;
        std::vector<ShopItemBase*> shopItems;
    };
    struct ShopItemsTypesGroupInfo {
        ItemType type = ItemType::None;
        std::vector<ShopItemsGroupInfo> costsGroups;
    };

    std::vector<ShopItemsTypesGroupInfo> data;

    // The same structure with each cost replaced by its costKey and each item by its contentKey.
    ShopInfosSerializable Convert() const;
};

struct ShopInfosSerializable {
    struct ShopItemsGroupInfo {
        std::string groupKey;
        ButtonsGroupType buttonsGroupType = ButtonsGroupType::Coins;
        std::vector<std::string> costsKeys;
        std::vector<std::string> itemsKeys;
    };
    struct ShopItemsTypesGroupInfo {
        ItemType type = ItemType::None;
        std::vector<ShopItemsGroupInfo> costsGroups;
    };

    std::vector<ShopItemsTypesGroupInfo> data;

    // Each key replaced by the first cost (item) with that key; keys without a match dropped.
    ShopInfo Convert(const std::vector<CostValue*>& costsValues, const std::vector<ShopItemBase*>& shopItems) const;
    std::string ToJson() const;
    // False when the text is not a catalogue.
    static bool FromJson(const std::string& text, ShopInfosSerializable& out);
};

struct CostsInfosSerializable {
    struct CostInfo {
        std::string costId;
        std::string serializedData;
    };
    std::vector<CostInfo> data;

    static CostsInfosSerializable CreateData(const std::vector<CostValue*>& costValues);
    // Gives each entry's serializedData to the first cost whose key equals its costId.
    static void SetValuesData(const CostsInfosSerializable& newValues, const std::vector<CostValue*>& costValues);
    std::string ToJson() const;
    static bool FromJson(const std::string& text, CostsInfosSerializable& out);
};

// The same form for items; nothing in the game writes or reads it.
struct ItemInfosSerializable {
    struct ItemInfo {
        std::string itemId;
        std::string serializedData;
    };
    std::vector<ItemInfo> data;
};
