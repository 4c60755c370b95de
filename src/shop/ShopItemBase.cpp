/*
 * Reads the shop-specific authored fields after the base ones, so ConcreteShopItemBase can add its
 * template on top.
 */
#include "shop/ShopItemBase.h"

void ShopItemBase::ReadAuthored(const Json& json, JsonReader& reader) {
    ContentItemBase::ReadAuthored(json, reader);
    reader.Read(json, "shopItemName", shopItemName);
    reader.Read(json, "openIcon", openIcon);
    reader.Read(json, "closeIcon", closeIcon);
    reader.Read(json, "previewTemplate", previewTemplate);
}
