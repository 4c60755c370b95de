#pragma once
// A coin pack: opening it pays `coinsCount` coins into the balance when the collect flight
// lands. The resulting balance is fixed when the pack opens, so coins earned during the
// flight are overwritten by it.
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
