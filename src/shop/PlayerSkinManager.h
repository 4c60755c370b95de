#pragma once
// The skin in progress: one locked cannon skin, the prize of the current chunk; when the player
// owns it before the chunk ends, the next locked skin takes its place. Its key lives
// only in the store ("current_skin_in_progress"); it is chosen before the first frame when
// missing, and handed out (opened and equipped) at a chunk's last level.
#include <string>

#include "core/SingletonComponent.h"

class PlayerSkinShopItem;

class PlayerSkinManager : public SingletonComponent<PlayerSkinManager> {
public:
    static constexpr const char* CurrentSkinInProgressKey = "current_skin_in_progress";

    std::string CurrentSkinInProgress() const;
    void SetCurrentSkinInProgress(const std::string& key);

    void Start() override;
    // The first locked skin of the catalogue becomes the skin in progress; with none locked
    // the previous key stays.
    void GenerateNewProgressSkin();
    // Opens and equips the skin in progress, then chooses the next one; nothing when every skin
    // is owned.
    void OpenAndEquipCurrentSkin();
    // The skin in progress (always one the player does not own), or null.
    PlayerSkinShopItem* GetPlayerSkinShopItem();

private:
    // A skin in progress that the player has come to own is replaced by the next locked one.
    void KeepSkinInProgressLocked();
};
