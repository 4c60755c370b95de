// The three concrete shop items.
#include "platform/assets/JsonWriter.h"
#include "platform/scene/Transform.h"
#include "progress/StatisticsManager.h"
#include "shop/CoinsShopItem.h"
#include "shop/GemsShopItem.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopUiHooks.h"

namespace {
// Pays `amount` into the balance now, in one store transaction with whatever the purchase
// stores beside it: a pack bought is kept even if the game ends while it flies. The counters
// hold the amount back until the collect flight lands (at once without one), so they grow
// as it lands and never show it twice.
void PayPack(ItemType type, int amount, Transform* transform) {
    Vector3 from;
    if (transform) from = transform->Position();
    Ref<StatisticsManager> stats(StatisticsManager::Instance());
    if (!stats) return;
    {
        CustomPlayerPrefs::Transaction transaction;
        stats->HoldBack(type, amount);
        if (type == ItemType::Coins)
            stats->AddCoins(amount, "");
        else
            stats->AddGems(amount, "");
        transaction.Commit();
    }
    ShopUiHooks::Collect(type, amount, transform ? &from : nullptr, [stats, type, amount] {
        if (StatisticsManager* s = stats.Get()) s->ReleaseHeld(type, amount);
    });
}

// Reads {"<field>": n}; an empty or unreadable text leaves the count unchanged.
void ReadCount(const std::string& jsonData, const char* field, int& count) {
    Json json;
    if (!ParseJson(jsonData, json)) return;
    JsonFields::Get(json, field, count);
}

std::string WriteCount(const char* field, int count) {
    JsonWriter w;
    w.BeginObject().Key(field).Int(count).EndObject();
    return w.Text();
}
}  // namespace

void CoinsShopItem::ReadAuthored(const Json& json, JsonReader& reader) {
    ShopItemBase::ReadAuthored(json, reader);
    reader.Read(json, "coinsCount", coinsCount);
}

void CoinsShopItem::OpenInternal(OpenItemMethodType openMethodType, Transform* transform) {
    ShopItemBase::OpenInternal(openMethodType, transform);
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return;
    PayPack(ItemType::Coins, coinsCount, transform);
}

void CoinsShopItem::DeserializeInternal(const std::string& jsonData) { ReadCount(jsonData, "coinsCount", coinsCount); }
std::string CoinsShopItem::SerializeInternal() const { return WriteCount("coinsCount", coinsCount); }

void GemsShopItem::ReadAuthored(const Json& json, JsonReader& reader) {
    ShopItemBase::ReadAuthored(json, reader);
    reader.Read(json, "gemsCount", gemsCount);
}

void GemsShopItem::OpenInternal(OpenItemMethodType openMethodType, Transform* transform) {
    ShopItemBase::OpenInternal(openMethodType, transform);
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return;
    PayPack(ItemType::Gems, gemsCount, transform);
}

void GemsShopItem::DeserializeInternal(const std::string& jsonData) { ReadCount(jsonData, "gemsCount", gemsCount); }
std::string GemsShopItem::SerializeInternal() const { return WriteCount("gemsCount", gemsCount); }

void PlayerSkinShopItem::ReadAuthored(const Json& json, JsonReader& reader) {
    ConcreteShopItemBase<Cannon>::ReadAuthored(json, reader);
    reader.Read(json, "uiCannonSettings", uiCannonSettings);
}
