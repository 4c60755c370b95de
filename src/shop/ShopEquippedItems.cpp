/*
 * Keeps the key equipped for an item type and persists the whole list as one JSON text in the
 * player preferences. An equip changes the list in memory, stores it, and then raises an event
 * shared by all instances, so a listener that loads the record again can find the new key. Loading
 * builds a separate instance; records already in memory are not refreshed by it.
 */
#include "shop/ShopEquippedItems.h"

#include "platform/core/StaticState.h"
#include "progress/CustomPlayerPrefs.h"

void JsonCodec<ShopEquippedItems>::Write(JsonWriter& w, const ShopEquippedItems& items) {
    w.BeginObject().Key("equippedShopItems").BeginArray();
    for (const auto& e : items.equippedShopItems)
        w.BeginObject().Key("itemType").Enum(e.itemType).Key("itemKey").String(e.itemKey).EndObject();
    w.EndArray().EndObject();
}

// Entries are gathered in a local list and moved over only after the last one has parsed, so a
// single bad entry returns false and leaves `items` as it was.
bool JsonCodec<ShopEquippedItems>::Read(const Json& j, ShopEquippedItems& items) {
    const Json* list = JsonFields::Array(j, "equippedShopItems");
    if (!list) return false;
    std::vector<ShopEquippedItems::EquippedShopItem> read;
    for (const Json& e : *list) {
        ShopEquippedItems::EquippedShopItem item;
        int32_t type;
        if (!JsonFields::Get(e, "itemType", type) || !JsonFields::Get(e, "itemKey", item.itemKey)) return false;
        item.itemType = static_cast<ItemType>(type);
        read.push_back(std::move(item));
    }
    items.equippedShopItems = std::move(read);
    return true;
}

// Built on first use and kept from then on: a state reset drops the listeners but not the event,
// so a reference taken earlier stays valid.
Event<ItemType, const std::string&>& ShopEquippedItems::OnItemEquipped() {
    static Event<ItemType, const std::string&>* event = [] {
        static Event<ItemType, const std::string&> e;
        StaticState::OnReset([] { e.Clear(); });
        return &e;
    }();
    return *event;
}

void ShopEquippedItems::EquipItem(ItemType itemType, const std::string& itemKey) {
    bool found = false;
    for (auto& e : equippedShopItems)
        if (e.itemType == itemType) {
            // Equipping what is equipped changes nothing: no write, no event (the level would
            // rebuild its cannon and lose the aim).
            if (e.itemKey == itemKey) return;
            e.itemKey = itemKey;
            found = true;
            break;
        }
    if (!found) equippedShopItems.push_back({itemType, itemKey});
    SaveData(this);
    if (!OnItemEquipped().Empty()) OnItemEquipped().Raise(itemType, itemKey);
}

// Should a loaded text list one type twice, which Read accepts, the first entry counts here and in
// EquipItem alike.
bool ShopEquippedItems::TryGetEquippedItem(ItemType itemType, std::string& itemKey) const {
    for (const auto& e : equippedShopItems)
        if (e.itemType == itemType) {
            itemKey = e.itemKey;
            return true;
        }
    itemKey.clear();
    return true;
}

void ShopEquippedItems::SaveData(const ShopEquippedItems* shopEquippedItems) {
    if (!shopEquippedItems) return;
    std::string text = ToJsonText(*shopEquippedItems);
    if (!text.empty()) CustomPlayerPrefs::SetString(SHOP_EQUIPPED_ITEMS_KEY, text, false);
}

ShopEquippedItems ShopEquippedItems::LoadData() {
    ShopEquippedItems items;
    CustomPlayerPrefs::TryGetJson(SHOP_EQUIPPED_ITEMS_KEY, items);
    return items;
}
