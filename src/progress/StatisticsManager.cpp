/*
 * Holds the live progress values and the rules for changing them. Each property accessor calls
 * Load first, so the values exist whether Awake or another caller comes first. AddCoins,
 * RemoveCoins and their gem twins go through ChangeBalance, while TrySpend takes a price inside a
 * store transaction; both clamp to 32 bits, and the property's Set then writes and notifies. The
 * held amounts live only in memory and are subtracted from the balance to give the number the
 * counters show.
 */
#include "progress/StatisticsManager.h"

#include <algorithm>
#include <limits>

#include "analytics/AnalyticKeys.h"
#include "analytics/AnalyticsManager.h"
#include "core/GameSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "util/CommonUtility.h"
#include "progress/GamePrefs.h"

void StatisticsManager::Awake() {
    SingletonComponent<StatisticsManager>::Awake();
    Load();
}

// Made in this order, each reading its key once.
void StatisticsManager::Load() {
    // The first property made doubles as the loaded mark. Later calls return at once, so the
    // objects are never rebuilt and references handed out by the accessors stay valid.
    if (currentLevelNumber_) return;
    currentLevelNumber_ = std::make_unique<IntPrefsReactiveProperty>(GamePrefs::CurrentLevelNumber, 0);
    // The starting coins are only the default for a missing entry. Reading writes nothing, so the
    // setting applies until the balance first changes.
    coinsCount_ =
        std::make_unique<IntPrefsReactiveProperty>(GamePrefs::CoinsCount, GameSettings::Instance()->StartCoinsValue());
    gemsCount_ = std::make_unique<IntPrefsReactiveProperty>(GamePrefs::GemsCount, 0);
    isFirstLaunch_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::IsFirstLaunch, true);
    isCompleteGame_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::IsCompleteGame, false);
    skippedLevels_ = std::make_unique<SkippedLevelsProperty>(GamePrefs::SkippedLevels, std::vector<int32_t>());
    _currentShopEquippedItems = std::make_unique<ShopEquippedItems>(ShopEquippedItems::LoadData());
    soundEnabled_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::SoundEnabled, true);
    vibrationEnabled_ = std::make_unique<BoolPrefsReactiveProperty>(GamePrefs::VibrationEnabled, true);
    if (Trace::Enabled())
        TraceEvent("statistics")
            .Field("level", currentLevelNumber_->Value())
            .Field("coins", coinsCount_->Value())
            .Field("gems", gemsCount_->Value());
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

// Read straight from the store, without a property or Load; a missing entry reads as 0 and gives
// false.
bool StatisticsManager::IsFirstTap() const { return CustomPlayerPrefs::GetInt(GamePrefs::FirstTap, 0) != 0; }

void StatisticsManager::SetIsFirstTap(bool value) {
    if (!value || IsFirstTap()) return;
    CustomPlayerPrefs::SetInt(GamePrefs::FirstTap, 1, false);
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    // The flag is already stored here, so without an analytics manager the event is skipped and a
    // later call does not send it.
    if (!analytics) return;
    analytics->SendEvent(AnalyticKeys::FirstTap);
    analytics->SendFBEvent(AnalyticKeys::FirstTap, {});
}

int32_t StatisticsManager::SaturatingSum(int64_t a, int64_t b) { return CommonUtility::SaturatingAdd(a, b); }

namespace {
// Adds `amount` to the balance, clamped to the 32-bit range; a change cut short is a warning.
void ChangeBalance(IntPrefsReactiveProperty& balance, int64_t amount, const char* what) {
    // The true sum is formed in 64 bits to see what clamping removed: 2147483000 plus 1000 wants
    // 2147484000, keeps 2147483647 and reports 353 not counted.
    int64_t wanted = static_cast<int64_t>(balance.Value()) + amount;
    int32_t kept = CommonUtility::SaturatingAdd(balance.Value(), amount);
    if (kept != wanted)
        Log::Warning("The " + std::string(what) + " balance stops at its limit of " + std::to_string(kept) + "; " +
                     std::to_string(wanted > kept ? wanted - kept : kept - wanted) + " " + what + "s were not counted");
    balance.Set(kept);
}
}  // namespace

void StatisticsManager::AddCoins(int amount, const std::string&) { ChangeBalance(CoinsCount(), amount, "coin"); }
void StatisticsManager::RemoveCoins(int amount, const std::string&) {
    // Cleared before the balance changes, so the counters do not dip too low. With 500 coins and
    // 100 held, removing 50 shows 500 and then 450; the other order would show 350 first.
    heldCoins_.Set(0);
    // Widened before the sign flips, because negating the lowest 32-bit integer would overflow.
    ChangeBalance(CoinsCount(), -static_cast<int64_t>(amount), "coin");
}
void StatisticsManager::AddGems(int amount, const std::string&) { ChangeBalance(GemsCount(), amount, "gem"); }
void StatisticsManager::RemoveGems(int amount, const std::string&) {
    heldGems_.Set(0);
    ChangeBalance(GemsCount(), -static_cast<int64_t>(amount), "gem");
}

// Any type other than Gems is treated as coins. A balance of 500 with 120 held shows 380.
int StatisticsManager::ShownBalance(ItemType type) {
    if (type == ItemType::Gems) return SaturatingSum(GemsCount().Value(), -static_cast<int64_t>(heldGems_.Value()));
    return SaturatingSum(CoinsCount().Value(), -static_cast<int64_t>(heldCoins_.Value()));
}

DisposablePtr StatisticsManager::SubscribeShown(ItemType type, std::function<void(int)> onShown) {
    if (!onShown) return MakeDisposable([] {});
    bool gems = type == ItemType::Gems;
    // Ignores the value it is passed and works out the number again from both parts, so either
    // source can trigger it. It captures this, so the subscription must not outlive the manager.
    auto show = [this, type, onShown](int) { onShown(ShownBalance(type)); };
    DisposablePtr balance = (gems ? GemsCount() : CoinsCount()).SubscribeChanges(show);
    DisposablePtr held = (gems ? heldGems_ : heldCoins_).SubscribeChanges(show);
    // Reports the current number before returning, so a new counter need not wait for a change.
    onShown(ShownBalance(type));
    // One handle ends both subscriptions.
    return MakeDisposable([balance, held] {
        balance->Dispose();
        held->Dispose();
    });
}

void StatisticsManager::HoldBack(ItemType type, int amount) {
    IntReactiveProperty& held = type == ItemType::Gems ? heldGems_ : heldCoins_;
    if (amount > 0) held.Set(SaturatingSum(held.Value(), amount));
}

void StatisticsManager::ReleaseHeld(ItemType type, int amount) {
    IntReactiveProperty& held = type == ItemType::Gems ? heldGems_ : heldCoins_;
    // The release is capped at what is held: 30 held and 50 released leaves 0. A flight landing
    // after a spend has cleared the hold therefore cannot push the amount below zero, which would
    // show more than the balance.
    if (amount > 0) held.Set(std::max(0, held.Value() - std::min(amount, held.Value())));
}

bool StatisticsManager::TrySpend(ItemType currency, int price, const std::function<void()>& grant) {
    // A price of 0 is accepted and still runs the grant, provided the balance is not negative.
    if (price < 0 || (currency != ItemType::Coins && currency != ItemType::Gems)) return false;
    IntPrefsReactiveProperty& balance = currency == ItemType::Gems ? GemsCount() : CoinsCount();
    if (balance.Value() < price) return false;
    // The price and what it buys reach the save file together, or neither does.
    CustomPlayerPrefs::Transaction transaction;
    balance.Set(SaturatingSum(balance.Value(), -static_cast<int64_t>(price)));
    // Runs after the payment, so the grant already sees the reduced balance; an empty grant just
    // takes the price.
    if (grant) grant();
    transaction.Commit();
    return true;
}

void StatisticsManager::AddCoinsButton() {
    // Does nothing when no engine is current.
    if (Engine::Current()) AddCoins(1000, "");
}
void StatisticsManager::AddGemsButton() {
    if (Engine::Current()) AddGems(1000, "");
}
