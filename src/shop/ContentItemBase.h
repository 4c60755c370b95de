#pragma once
// Everything the shop sells: an authored item with a key (a decimal integer in text, unique
// among items). Its open state is stored under the key followed by "_is_open" (a flag); a
// default item counts as open without an entry, a consumable one is never marked open.
#include <string>

#include "core/Enums.h"
#include "platform/assets/Json.h"
#include "platform/core/Event.h"
#include "shop/ShopInterfaces.h"

class ContentItemBase : public IShopItem {
public:
    struct BaseSerializedData {
        std::string contentKey;
        std::string serializedData;
    };

    static Event<ContentItemBase*>& OnOpened();

    const std::string& ContentKey() const { return contentKey; }
    std::string PurchaseKey() const override { return contentKey; }
    void SetContentKey(const std::string& key) { contentKey = key; }
    bool IsDefault() const { return isDefault; }
    void SetIsDefault(bool value) { isDefault = value; }
    bool Consumable() const { return consumable; }
    // The store key of the open flag (kept, so that asking allocates nothing).
    const std::string& OpenPrefsKey() const;

    bool IsOpen() const override;
    void Open(OpenItemMethodType openMethodType, Transform* transform) override;

    std::string Serialize() const;
    void Deserialize(const std::string& jsonData);

    // Reads the authored fields (contentKey, consumable, isDefault and the subclass's own).
    virtual void ReadAuthored(const Json& json, JsonReader& reader);

    std::string contentKey;
    bool consumable = false;
    bool isDefault = false;

protected:
    virtual void OpenInternal(OpenItemMethodType openMethodType, Transform* transform);
    virtual void DeserializeInternal(const std::string& jsonData) = 0;
    virtual std::string SerializeInternal() const = 0;

private:
    mutable std::string openKeyFor_;
    mutable std::string openKey_;
};
