#pragma once
// The one owner of the player's progress: coins, gems, the 0-based level number, the
// completion flag, the skipped levels, the first-tap flag and the equipped items. Each value
// is bound to its key of the store (GamePrefs.h) and written at every change; a first launch
// writes nothing until something changes.
//
// Balances stay plain 32-bit integers that may go negative, but the arithmetic saturates at
// the 32-bit limits instead of overflowing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/SingletonComponent.h"
#include "progress/PrefsReactiveProperty.h"
#include "shop/ShopEquippedItems.h"

class StatisticsManager : public SingletonComponent<StatisticsManager> {
public:
    using SkippedLevelsProperty = JsonSerializePrefsReactiveProperty<std::vector<int32_t>>;

    void Awake() override;

    SkippedLevelsProperty& SkippedLevels();
    ShopEquippedItems& CurrentShopEquippedItems();
    IntPrefsReactiveProperty& CoinsCount();
    IntPrefsReactiveProperty& GemsCount();
    IntPrefsReactiveProperty& CurrentLevelNumber();
    BoolPrefsReactiveProperty& IsFirstLaunch();
    BoolPrefsReactiveProperty& IsCompleteGame();
    // The player's sound and vibration switches (on by default).
    BoolPrefsReactiveProperty& SoundEnabled();
    BoolPrefsReactiveProperty& VibrationEnabled();

    // Set once the player has first entered play or the shop; setting it true the first time
    // stores it and reports first_tap. It never goes back to false.
    bool IsFirstTap() const;
    void SetIsFirstTap(bool value);

    // `place` names the source of the change; it is not used.
    void AddCoins(int amount, const std::string& place);
    void RemoveCoins(int amount, const std::string& place);
    void AddGems(int amount, const std::string& place);
    void RemoveGems(int amount, const std::string& place);
    // A purchase's one call path outside the shop: when the coin (ItemType::Coins) or gem
    // (Gems) balance covers `price`, takes it and then runs `grant`, in one store transaction
    // (what `grant` writes is stored with the payment); false (nothing taken, nothing
    // granted) otherwise.
    bool TrySpend(ItemType currency, int price, const std::function<void()>& grant);
    // What the coin (ItemType::Coins) or gem (Gems) counters show: the balance less what is
    // held back for a collect flight. A bought pack is stored at once and held back until its
    // flight lands, so the counters grow as it lands and nothing is counted twice. A spend
    // shows the whole balance at once (a price is never shown against coins still flying).
    int ShownBalance(ItemType type);
    // Notifies with the shown balance whenever the balance or the amount held back changes.
    DisposablePtr SubscribeShown(ItemType type, std::function<void(int)> onShown);
    void HoldBack(ItemType type, int amount);
    void ReleaseHeld(ItemType type, int amount);
    // Debug: add 1000 coins or gems while the game runs.
    void AddCoinsButton();
    void AddGemsButton();

    // a + b clamped to the 32-bit range.
    static int32_t SaturatingSum(int64_t a, int64_t b);

    std::string defaultKnifeName;

private:
    void Load();

    std::unique_ptr<SkippedLevelsProperty> skippedLevels_;
    std::unique_ptr<ShopEquippedItems> _currentShopEquippedItems;
    std::unique_ptr<IntPrefsReactiveProperty> coinsCount_;
    std::unique_ptr<IntPrefsReactiveProperty> gemsCount_;
    std::unique_ptr<IntPrefsReactiveProperty> currentLevelNumber_;
    std::unique_ptr<BoolPrefsReactiveProperty> isFirstLaunch_;
    std::unique_ptr<BoolPrefsReactiveProperty> isCompleteGame_;
    std::unique_ptr<BoolPrefsReactiveProperty> soundEnabled_;
    std::unique_ptr<BoolPrefsReactiveProperty> vibrationEnabled_;
    // Held back from the counters (not stored): coins and gems.
    IntReactiveProperty heldCoins_{0};
    IntReactiveProperty heldGems_{0};
};
