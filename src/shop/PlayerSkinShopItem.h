#pragma once
// A cannon skin: the cannon template a level creates and the name of the skin's picture
// settings (UiCannonSettings, read by the win screen and the shop preview).
#include "shop/ShopItemBase.h"

class Cannon;

class PlayerSkinShopItem : public ConcreteShopItemBase<Cannon> {
public:
    ItemType CurrentItemType() const override { return ItemType::PlayerSkin; }
    // The name of the skin's UiCannonSettings asset (content/settings/<name>.json).
    const std::string& UiCannonSettingsName() const { return uiCannonSettings; }
    void ReadAuthored(const Json& json, JsonReader& reader) override;

    std::string uiCannonSettings;

protected:
    void DeserializeInternal(const std::string&) override {}
    std::string SerializeInternal() const override { return {}; }
};
