#pragma once
// A coin pack: opening it pays `coinsCount` coins into the balance when the collect flight
// lands, onto the balance as it is then (coins earned or spent during the flight are kept).
#include "shop/ShopItemBase.h"

class CoinsShopItem : public ShopItemBase {
public:
    struct CoinsShopItemData {
        int coinsCount = 0;
    };

    ItemType CurrentItemType() const override { return ItemType::Coins; }
    int CoinsCount() const { return coinsCount; }
    void ReadAuthored(const Json& json, JsonReader& reader) override;

    int coinsCount = 0;

protected:
    void OpenInternal(OpenItemMethodType openMethodType, Transform* transform) override;
    void DeserializeInternal(const std::string& jsonData) override;
    std::string SerializeInternal() const override;
};
