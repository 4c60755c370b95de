/*
 * Keeps the key of one skin in the store and resolves it through ShopManager whenever the item is
 * needed. Start fills a missing key; handing the skin out opens it, equips it and moves the key
 * on.
 */
#include "shop/PlayerSkinManager.h"

#include "progress/CustomPlayerPrefs.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"

std::string PlayerSkinManager::CurrentSkinInProgress() const {
    return CustomPlayerPrefs::GetString(CurrentSkinInProgressKey, CustomPlayerPrefs::DefaultStringValue);
}

void PlayerSkinManager::SetCurrentSkinInProgress(const std::string& key) {
    CustomPlayerPrefs::SetString(CurrentSkinInProgressKey, key, false);
}

void PlayerSkinManager::Start() {
    if (CurrentSkinInProgress().empty()) GenerateNewProgressSkin();
}

void PlayerSkinManager::GenerateNewProgressSkin() {
    ShopManager::ItemList locked;
    // Leaving here on failure keeps the stored key and avoids calling front on an empty list.
    if (!ShopManager::Instance()->TryGetAll(ItemType::PlayerSkin, false, locked)) return;
    SetCurrentSkinInProgress(locked.front()->ContentKey());
}

void PlayerSkinManager::OpenAndEquipCurrentSkin() {
    std::string key = CurrentSkinInProgress();
    if (key.empty()) return;
    ShopItemBase* item = nullptr;
    if (!ShopManager::Instance()->TryGetShopItem(key, item)) return;
    item->Open(OpenItemMethodType::Free, nullptr);
    if (StatisticsManager* stats = StatisticsManager::Instance())
        stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, item->ContentKey());
    // Must follow Open: while the skin still counted as locked, it could be chosen again.
    GenerateNewProgressSkin();
}

PlayerSkinShopItem* PlayerSkinManager::GetPlayerSkinShopItem() {
    std::string key = CurrentSkinInProgress();
    if (key.empty()) return nullptr;
    ShopItemBase* item = nullptr;
    if (!ShopManager::Instance()->TryGetShopItem(key, item)) return nullptr;
    // Null as well when the key belongs to another kind of item.
    return dynamic_cast<PlayerSkinShopItem*>(item);
}
