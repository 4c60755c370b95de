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

void PlayerSkinManager::KeepSkinInProgressLocked() {
    std::string key = CurrentSkinInProgress();
    ShopItemBase* item = nullptr;
    if (key.empty() || !ShopManager::Instance()->TryGetShopItem(key, item) || !item->IsOpen()) return;
    // Owned another way (the roulette, a purchase): the chunk's progress goes on toward the next
    // locked skin instead of a prize that is no longer one.
    GenerateNewProgressSkin();
}

void PlayerSkinManager::OpenAndEquipCurrentSkin() {
    KeepSkinInProgressLocked();
    std::string key = CurrentSkinInProgress();
    if (key.empty()) return;
    ShopItemBase* item = nullptr;
    if (!ShopManager::Instance()->TryGetShopItem(key, item)) return;
    // Every skin owned: there is no prize, and the skin the player chose stays equipped.
    if (item->IsOpen()) return;
    item->Open(OpenItemMethodType::Free, nullptr);
    if (StatisticsManager* stats = StatisticsManager::Instance())
        stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, item->ContentKey());
    GenerateNewProgressSkin();
}

PlayerSkinShopItem* PlayerSkinManager::GetPlayerSkinShopItem() {
    KeepSkinInProgressLocked();
    std::string key = CurrentSkinInProgress();
    if (key.empty()) return nullptr;
    ShopItemBase* item = nullptr;
    if (!ShopManager::Instance()->TryGetShopItem(key, item) || item->IsOpen()) return nullptr;
    return dynamic_cast<PlayerSkinShopItem*>(item);
}
