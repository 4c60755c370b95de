#pragma once
// A shop item seen with a level: an upgradable cost prices the level given on construction.
#include "shop/ShopInterfaces.h"

class ShopItemAdapter : public IShopItem, public IUpgradableShopItem {
public:
    ShopItemAdapter(IShopItem* shopItem, int currentLevel) : _shopItem(shopItem), currentLevel_(currentLevel) {}
    bool IsOpen() const override { return _shopItem && _shopItem->IsOpen(); }
    void Open(OpenItemMethodType openMethodType, Transform* transform) override {
        if (_shopItem) _shopItem->Open(openMethodType, transform);
    }
    int CurrentLevel() const override { return currentLevel_; }
    std::string PurchaseKey() const override { return _shopItem ? _shopItem->PurchaseKey() : std::string(); }

private:
    IShopItem* _shopItem;
    int currentLevel_;
};
