#pragma once
// What the shop sells, as the shops and screens see it.
#include <string>

#include "core/Enums.h"

class Transform;

class IShopItem {
public:
    virtual ~IShopItem() = default;
    virtual bool IsOpen() const = 0;
    // `transform`: where a collect effect starts, or null.
    virtual void Open(OpenItemMethodType openMethodType, Transform* transform) = 0;
    // The catalogue key (traced with a purchase); empty for an item without one.
    virtual std::string PurchaseKey() const { return {}; }
};

// An item priced by an upgradable cost at its current level (the shop screens' adapter).
class IUpgradableShopItem {
public:
    virtual ~IUpgradableShopItem() = default;
    virtual int CurrentLevel() const = 0;
};
