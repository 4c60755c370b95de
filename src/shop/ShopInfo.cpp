/*
 * Translates the shop catalogue between its live form, which points at costs and items, and a form
 * that holds their keys and can be written as JSON. Writing goes from ShopInfo through Convert to
 * ToJson; reading goes from FromJson through the other Convert, which needs the costs and items
 * already built and keyed. Cost values travel separately, as pairs of key and text that are handed
 * to costs that exist already. Neither direction creates or owns a cost or an item.
 */
#include "shop/ShopInfo.h"

#include "platform/assets/JsonWriter.h"
#include "shop/CostValue.h"
#include "shop/ShopItemBase.h"

// The codec specialisations stand ahead of ToJson and FromJson because a specialisation must be
// declared before code that would instantiate it. The group codec comes first, as the type codec
// uses it.
template <>
struct JsonCodec<ShopInfosSerializable::ShopItemsGroupInfo> {
    static void Write(JsonWriter& w, const ShopInfosSerializable::ShopItemsGroupInfo& g) {
        w.BeginObject().Key("groupKey").String(g.groupKey).Key("buttonsGroupType").Enum(g.buttonsGroupType);
        w.Key("costsKeys");
        JsonCodec<std::vector<std::string>>::Write(w, g.costsKeys);
        w.Key("itemsKeys");
        JsonCodec<std::vector<std::string>>::Write(w, g.itemsKeys);
        w.EndObject();
    }
    // Lenient about absent fields, which keep what `g` already holds, but strict about lists: one
    // unreadable element in a key list fails the group, and with it the catalogue being read.
    static bool Read(const Json& j, ShopInfosSerializable::ShopItemsGroupInfo& g) {
        if (!j.is_object()) return false;
        JsonFields::Get(j, "groupKey", g.groupKey);
        // Starts from the current value and is assigned only if the field was read. The number is
        // cast without a check against the known enumerators.
        int32_t buttons = static_cast<int32_t>(g.buttonsGroupType);
        if (JsonFields::Get(j, "buttonsGroupType", buttons))
            g.buttonsGroupType = static_cast<ButtonsGroupType>(buttons);
        if (const Json* a = JsonFields::Array(j, "costsKeys"))
            if (!JsonCodec<std::vector<std::string>>::Read(*a, g.costsKeys)) return false;
        if (const Json* a = JsonFields::Array(j, "itemsKeys"))
            if (!JsonCodec<std::vector<std::string>>::Read(*a, g.itemsKeys)) return false;
        return true;
    }
};

template <>
struct JsonCodec<ShopInfosSerializable::ShopItemsTypesGroupInfo> {
    static void Write(JsonWriter& w, const ShopInfosSerializable::ShopItemsTypesGroupInfo& t) {
        w.BeginObject().Key("type").Enum(t.type).Key("costsGroups");
        JsonCodec<std::vector<ShopInfosSerializable::ShopItemsGroupInfo>>::Write(w, t.costsGroups);
        w.EndObject();
    }
    static bool Read(const Json& j, ShopInfosSerializable::ShopItemsTypesGroupInfo& t) {
        if (!j.is_object()) return false;
        int32_t type = static_cast<int32_t>(t.type);
        if (JsonFields::Get(j, "type", type)) t.type = static_cast<ItemType>(type);
        if (const Json* a = JsonFields::Array(j, "costsGroups"))
            return JsonCodec<std::vector<ShopInfosSerializable::ShopItemsGroupInfo>>::Read(*a, t.costsGroups);
        return true;
    }
};

// The cost's own data is carried as a string, not as nested JSON, so this codec needs no knowledge
// of the cost's class; the text is handed to Deserialize unchanged.
template <>
struct JsonCodec<CostsInfosSerializable::CostInfo> {
    static void Write(JsonWriter& w, const CostsInfosSerializable::CostInfo& c) {
        w.BeginObject().Key("costId").String(c.costId).Key("serializedData").String(c.serializedData).EndObject();
    }
    static bool Read(const Json& j, CostsInfosSerializable::CostInfo& c) {
        if (!j.is_object()) return false;
        JsonFields::Get(j, "costId", c.costId);
        JsonFields::Get(j, "serializedData", c.serializedData);
        return true;
    }
};

// Null costs and items are skipped, while types and groups are kept even if they end up empty, so
// the order and nesting of the catalogue survive a round trip.
ShopInfosSerializable ShopInfo::Convert() const {
    ShopInfosSerializable out;
    for (const auto& type : data) {
        ShopInfosSerializable::ShopItemsTypesGroupInfo t;
        t.type = type.type;
        for (const auto& group : type.costsGroups) {
            ShopInfosSerializable::ShopItemsGroupInfo g;
            g.groupKey = group.groupKey;
            g.buttonsGroupType = group.buttonsGroupType;
            for (CostValue* c : group.costsValues)
                if (c) g.costsKeys.push_back(c->CostKey());
            for (ShopItemBase* i : group.shopItems)
                if (i) g.itemsKeys.push_back(i->ContentKey());
            t.costsGroups.push_back(std::move(g));
        }
        out.data.push_back(std::move(t));
    }
    return out;
}

// The result follows the order of the keys, not of the vectors passed in. With costs "5" and "7"
// available, the keys "7", "9", "7" give two pointers to cost "7", and "9" vanishes. The pointers
// are borrowed, so the costs and items must outlive the returned catalogue.
ShopInfo ShopInfosSerializable::Convert(const std::vector<CostValue*>& costsValues,
                                        const std::vector<ShopItemBase*>& shopItems) const {
    ShopInfo out;
    for (const auto& type : data) {
        ShopInfo::ShopItemsTypesGroupInfo t;
        t.type = type.type;
        for (const auto& group : type.costsGroups) {
            ShopInfo::ShopItemsGroupInfo g;
            g.groupKey = group.groupKey;
            g.buttonsGroupType = group.buttonsGroupType;
            for (const std::string& key : group.costsKeys)
                for (CostValue* c : costsValues)
                    if (c && c->CostKey() == key) {
                        g.costsValues.push_back(c);
                        break;
                    }
            for (const std::string& key : group.itemsKeys)
                for (ShopItemBase* i : shopItems)
                    if (i && i->ContentKey() == key) {
                        g.shopItems.push_back(i);
                        break;
                    }
            t.costsGroups.push_back(std::move(g));
        }
        out.data.push_back(std::move(t));
    }
    return out;
}

std::string ShopInfosSerializable::ToJson() const {
    JsonWriter w;
    w.BeginObject().Key("data");
    JsonCodec<std::vector<ShopItemsTypesGroupInfo>>::Write(w, data);
    w.EndObject();
    return w.Text();
}

// `out` is replaced only once everything has parsed; on false it is untouched. An object without a
// "data" array counts as success and gives an empty catalogue, so a caller that must not lose its
// catalogue has to check for that.
bool ShopInfosSerializable::FromJson(const std::string& text, ShopInfosSerializable& out) {
    Json json;
    if (!ParseJson(text, json) || !json.is_object()) return false;
    ShopInfosSerializable read;
    if (const Json* a = JsonFields::Array(json, "data"))
        if (!JsonCodec<std::vector<ShopItemsTypesGroupInfo>>::Read(*a, read.data)) return false;
    out = std::move(read);
    return true;
}

CostsInfosSerializable CostsInfosSerializable::CreateData(const std::vector<CostValue*>& costValues) {
    CostsInfosSerializable out;
    for (CostValue* c : costValues)
        if (c) out.data.push_back({c->CostKey(), c->Serialize()});
    return out;
}

// Costs that no entry names keep their values, and entries whose id matches no cost are ignored.
// Two entries with the same id are both applied to the same cost, in list order.
void CostsInfosSerializable::SetValuesData(const CostsInfosSerializable& newValues,
                                           const std::vector<CostValue*>& costValues) {
    for (const CostInfo& info : newValues.data)
        for (CostValue* c : costValues)
            if (c && c->CostKey() == info.costId) {
                c->Deserialize(info.serializedData);
                break;
            }
}

std::string CostsInfosSerializable::ToJson() const {
    JsonWriter w;
    w.BeginObject().Key("data");
    JsonCodec<std::vector<CostInfo>>::Write(w, data);
    w.EndObject();
    return w.Text();
}

// Follows the catalogue's FromJson: `out` changes only on success, and a missing "data" array
// reads as an empty list.
bool CostsInfosSerializable::FromJson(const std::string& text, CostsInfosSerializable& out) {
    Json json;
    if (!ParseJson(text, json) || !json.is_object()) return false;
    CostsInfosSerializable read;
    if (const Json* a = JsonFields::Array(json, "data"))
        if (!JsonCodec<std::vector<CostInfo>>::Read(*a, read.data)) return false;
    out = std::move(read);
    return true;
}
