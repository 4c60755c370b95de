#pragma once
// The equipped item per item type, stored as JSON text under "shop_equipped_items_key":
//   {"equippedShopItems":[{"itemType":11,"itemKey":"7"}]}
// (fields in that order, the type as its number, the key as a string, no spaces). The entry
// is absent while nothing is equipped. A stored text that is not such a record loads as an
// empty record, with one warning, and stays in the store until the next equip.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/assets/JsonWriter.h"
#include "platform/core/Event.h"

class ShopEquippedItems {
public:
    static constexpr const char* SHOP_EQUIPPED_ITEMS_KEY = "shop_equipped_items_key";

    struct EquippedShopItem {
        ItemType itemType = ItemType::None;
        std::string itemKey;
        bool operator==(const EquippedShopItem&) const = default;
    };

    // The type and the key equipped; raised after the record has been stored.
    static Event<ItemType, const std::string&>& OnItemEquipped();

    const std::vector<EquippedShopItem>& EquippedShopItems() const { return equippedShopItems; }

    // Equips and stores; equipping the key already equipped still stores and raises.
    void EquipItem(ItemType itemType, const std::string& itemKey);
    // The equipped key of the type, or the empty string; always true.
    bool TryGetEquippedItem(ItemType itemType, std::string& itemKey) const;

    static void SaveData(const ShopEquippedItems* shopEquippedItems);
    static ShopEquippedItems LoadData();

    std::vector<EquippedShopItem> equippedShopItems;
};

template <>
struct JsonCodec<ShopEquippedItems> {
    static void Write(JsonWriter& w, const ShopEquippedItems& items);
    static bool Read(const Json& j, ShopEquippedItems& items);
};
