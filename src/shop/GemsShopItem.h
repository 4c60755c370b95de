/*
 * Declares a shop item that holds a gem count and supplies its own opening, authored reading and
 * stored form.
 */
#pragma once
// A gem pack: as a coin pack, with gems.
#include "shop/ShopItemBase.h"

class GemsShopItem : public ShopItemBase {
public:
    struct CoinsShopItemData {
        int gemsCount = 0;
    };

    ItemType CurrentItemType() const override { return ItemType::Gems; }
    int GemsCount() const { return gemsCount; }
    void ReadAuthored(const Json& json, JsonReader& reader) override;

    // Public, so code outside the class can set it.
    int gemsCount = 0;

protected:
    void OpenInternal(OpenItemMethodType openMethodType, Transform* transform) override;
    void DeserializeInternal(const std::string& jsonData) override;
    std::string SerializeInternal() const override;
};
