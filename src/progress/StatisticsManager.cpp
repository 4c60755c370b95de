#include "progress/StatisticsManager.h"

#include <limits>

#include "analytics/AnalyticKeys.h"
#include "analytics/AnalyticsManager.h"
#include "core/GameSettings.h"
#include "platform/core/Engine.h"
#include "progress/GamePrefs.h"

void StatisticsManager::Awake() {
    SingletonComponent<StatisticsManager>::Awake();
    Load();
}

// Made in this order, each reading its key once.
void StatisticsManager::Load() {
    if (currentLevelNumber_) return;
    currentLevelNumber_ = std::make_unique<IntPrefsReactiveProperty>(GamePrefs::CurrentLevelNumber, 0);
    coinsCount_ = std::make_unique<IntPrefsReactiveProperty>(GamePrefs::CoinsCount,
                                                             GameSettings::Instance()->StartCoinsValue());
    gemsCount_ = std::make_unique<IntPrefsReactiveProperty>(GamePrefs::GemsCount, 0);
    isFirstLaunch_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::IsFirstLaunch, true);
    isCompleteGame_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::IsCompleteGame, false);
    skippedLevels_ = std::make_unique<SkippedLevelsProperty>(GamePrefs::SkippedLevels, std::vector<int32_t>());
    _currentShopEquippedItems = std::make_unique<ShopEquippedItems>(ShopEquippedItems::LoadData());
    soundEnabled_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::SoundEnabled, true);
    vibrationEnabled_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::VibrationEnabled, true);
}

StatisticsManager::SkippedLevelsProperty& StatisticsManager::SkippedLevels() {
    Load();
    return *skippedLevels_;
}
ShopEquippedItems& StatisticsManager::CurrentShopEquippedItems() {
    Load();
    return *_currentShopEquippedItems;
}
IntPrefsReactiveProperty& StatisticsManager::CoinsCount() {
    Load();
    return *coinsCount_;
}
IntPrefsReactiveProperty& StatisticsManager::GemsCount() {
    Load();
    return *gemsCount_;
}
IntPrefsReactiveProperty& StatisticsManager::CurrentLevelNumber() {
    Load();
    return *currentLevelNumber_;
}
BoolPrefsReactiveProperty& StatisticsManager::IsFirstLaunch() {
    Load();
    return *isFirstLaunch_;
}
BoolPrefsReactiveProperty& StatisticsManager::IsCompleteGame() {
    Load();
    return *isCompleteGame_;
}
BoolPrefsReactiveProperty& StatisticsManager::SoundEnabled() {
    Load();
    return *soundEnabled_;
}
BoolPrefsReactiveProperty& StatisticsManager::VibrationEnabled() {
    Load();
    return *vibrationEnabled_;
}

bool StatisticsManager::IsFirstTap() const { return CustomPlayerPrefs::GetInt(GamePrefs::FirstTap, 0) != 0; }

void StatisticsManager::SetIsFirstTap(bool value) {
    if (!value || IsFirstTap()) return;
    CustomPlayerPrefs::SetInt(GamePrefs::FirstTap, 1, false);
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    if (!analytics) return;
    analytics->SendEvent(AnalyticKeys::FirstTap);
    analytics->SendFBEvent(AnalyticKeys::FirstTap, {});
}

int32_t StatisticsManager::SaturatingSum(int64_t a, int64_t b) {
    int64_t sum = a + b;  // both come from 32-bit values: no 64-bit overflow
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

void StatisticsManager::AddCoins(int amount, const std::string&) { CoinsCount().Set(SaturatingSum(CoinsCount(), amount)); }
void StatisticsManager::RemoveCoins(int amount, const std::string&) {
    CoinsCount().Set(SaturatingSum(CoinsCount(), -static_cast<int64_t>(amount)));
}
void StatisticsManager::AddGems(int amount, const std::string&) { GemsCount().Set(SaturatingSum(GemsCount(), amount)); }
void StatisticsManager::RemoveGems(int amount, const std::string&) {
    GemsCount().Set(SaturatingSum(GemsCount(), -static_cast<int64_t>(amount)));
}

bool StatisticsManager::TrySpend(ItemType currency, int price, const std::function<void()>& grant) {
    if (price < 0 || (currency != ItemType::Coins && currency != ItemType::Gems)) return false;
    IntPrefsReactiveProperty& balance = currency == ItemType::Gems ? GemsCount() : CoinsCount();
    if (balance.Value() < price) return false;
    balance.Set(SaturatingSum(balance.Value(), -static_cast<int64_t>(price)));
    if (grant) grant();
    return true;
}

void StatisticsManager::AddCoinsButton() {
    if (Engine::Current()) AddCoins(1000, "");
}
void StatisticsManager::AddGemsButton() {
    if (Engine::Current()) AddGems(1000, "");
}
