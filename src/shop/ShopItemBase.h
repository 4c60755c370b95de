#pragma once
// A shop item with its shown name, icons and 3D preview; ConcreteShopItemBase<T> adds the
// template of what the item gives (a cannon for a skin).
#include <string>

#include "platform/scene/Template.h"
#include "shop/ContentItemBase.h"

class ShopItemBase : public ContentItemBase {
public:
    virtual ItemType CurrentItemType() const = 0;

    const std::string& ShopItemName() const { return shopItemName; }
    void SetShopItemName(const std::string& name) { shopItemName = name; }
    const std::string& OpenIcon() const { return openIcon; }
    const std::string& CloseIcon() const { return closeIcon; }
    const TemplateRef& PreviewTemplate() const { return previewTemplate; }

    void ReadAuthored(const Json& json, JsonReader& reader) override;

    std::string shopItemName;
    std::string openIcon;   // image of an owned item
    std::string closeIcon;  // image of a locked item
    TemplateRef previewTemplate;

protected:
    void OpenInternal(OpenItemMethodType openMethodType, Transform* transform) override {
        ContentItemBase::OpenInternal(openMethodType, transform);
    }
};

// T names what the template builds (Cannon for a skin); the item holds its template.
template <class T>
class ConcreteShopItemBase : public ShopItemBase {
public:
    const TemplateRef& ItemTemplate() const { return itemTemplate; }
    void ReadAuthored(const Json& json, JsonReader& reader) override {
        ShopItemBase::ReadAuthored(json, reader);
        reader.Read(json, "itemTemplate", itemTemplate);
    }

    TemplateRef itemTemplate;
};
