// The player's statistics: first launch, balances, the first-tap report and persistence
// across runs on the real save file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "analytics/AnalyticsManager.h"
#include "core/GameSettings.h"
#include "platform/analytics/memory/MemoryAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "progress/StatisticsManager.h"
#include "support/TempDir.h"

namespace {

// Checks the player's statistics against the raw store and a recording analytics service. GameRun
// plays one launch: it selects the store, installs the recorder, initialises analytics and then
// fetches the StatisticsManager. Tests of persistence let one GameRun leave its scope and build
// another on the same directory, so the second sees what was saved. The others stay on the memory
// store that comes with the engine.
constexpr const char* kTestKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// One run of the game's managers over the store in `dir` (or a fresh memory store).
struct GameRun {
    // The engine and the log already exist when this body runs. The store and the recorder must be
    // in place before the managers are fetched, or those would start over another store or report
    // elsewhere. An empty dir keeps the engine's own store.
    explicit GameRun(const std::string& dir = {}) {
        if (!dir.empty()) Storage::Use(SqliteStore::Open(dir));
        analytics = &AnalyticsServices::UseRecorder();
        ::setenv("RICOCHET_TENJIN_API_KEY", kTestKey, 1);
        AnalyticsManager::Instance()->Initialize();
        stats = StatisticsManager::Instance();
    }
    // The environment belongs to the whole process, so the variable is removed to keep it from
    // reaching later tests.
    ~GameRun() { ::unsetenv("RICOCHET_TENJIN_API_KEY"); }
    Engine engine;
    MemoryLogSink log;
    MemoryAnalytics* analytics = nullptr;
    StatisticsManager* stats = nullptr;
};

TEST(Statistics, FirstLaunchGivesDefaultsAndWritesNothing) {
    GameRun run;
    StatisticsManager& s = *run.stats;
    EXPECT_EQ(s.CurrentLevelNumber().Value(), 0);
    EXPECT_EQ(s.CoinsCount().Value(), GameSettings::Instance()->StartCoinsValue());
    EXPECT_EQ(s.GemsCount().Value(), 0);
    EXPECT_TRUE(s.IsFirstLaunch().Value());
    EXPECT_FALSE(s.IsCompleteGame().Value());
    EXPECT_TRUE(s.SkippedLevels().Value().empty());
    EXPECT_FALSE(s.IsFirstTap());
    std::string equipped;
    // The call succeeds even when nothing is equipped and gives an empty key, so callers must look
    // at the key and not at the result alone.
    EXPECT_TRUE(s.CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, equipped));
    EXPECT_EQ(equipped, "");
    // Reading the values above must not have stored their defaults.
    EXPECT_EQ(Storage::Current().Count(), 0);
}

TEST(Statistics, BalancesChangeByOrdinaryAssignmentAndSaturate) {
    GameRun run;
    StatisticsManager& s = *run.stats;
    s.CoinsCount() = 100;
    int notified = 0;
    // SubscribeChanges does not deliver the current value, so the counter stays at 0 until the
    // balance really changes.
    auto sub = s.CoinsCount().SubscribeChanges([&](const int&) { ++notified; });
    // Emptying the store leaves the balance of 100 in memory. A needless write by AddCoins(0)
    // would therefore show as a key that has come back, and adding 140 still gives 240.
    Storage::Current().DeleteAll();
    s.AddCoins(0, "");
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(Storage::Current().HasKey("coins_count"));
    s.AddCoins(140, "");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(Storage::Current().GetInt("coins_count", 0), 240);

    s.GemsCount() = 5;
    s.RemoveGems(8, "");
    // Balances are not held at zero: 5 - 8 is stored as -3.
    EXPECT_EQ(Storage::Current().GetInt("gems_count", 0), -3);

    struct Case {
        int start, add, expected;
    } cases[] = {{INT_MAX - 5, 10, INT_MAX}, {INT_MIN + 5, -10, INT_MIN}, {-3, INT_MIN, INT_MIN}, {7, -7, 0}};
    // A row is tried as an addition to gems and as the removal of the negated amount from coins,
    // and both must agree. Taking -10 from INT_MAX - 5 would give INT_MAX + 5, so the balance
    // stops at INT_MAX.
    for (const Case& c : cases) {
        s.GemsCount() = c.start;
        s.AddGems(c.add, "");
        EXPECT_EQ(s.GemsCount().Value(), c.expected) << c.start << " + " << c.add;
        s.CoinsCount() = c.start;
        s.RemoveCoins(c.add == INT_MIN ? INT_MIN : -c.add, "");  // -INT_MIN does not exist
        if (c.add != INT_MIN) {
            EXPECT_EQ(s.CoinsCount().Value(), c.expected) << c.start << " - " << -c.add;
        }
    }
    // From 0 the exact result would be 2^31, one more than an int can hold.
    s.CoinsCount() = 0;
    s.RemoveCoins(INT_MIN, "");  // minus the lowest: saturates high
    EXPECT_EQ(s.CoinsCount().Value(), INT_MAX);
    sub->Dispose();
}

TEST(Statistics, FirstTapIsReportedOncePerInstallation) {
    TempDir dir;
    {
        GameRun run(dir.Path());
        run.stats->SetIsFirstTap(true);
        // The second call finds the flag already set, so the counts below must stay at 1 for each
        // service.
        run.stats->SetIsFirstTap(true);
        EXPECT_TRUE(run.stats->IsFirstTap());
        EXPECT_EQ(Storage::Current().GetInt("first_tap", 0), 1);
        ASSERT_EQ(run.analytics->Count("tenjin", "first_tap"), 1);
        ASSERT_EQ(run.analytics->Count("facebook", "first_tap"), 1);
        EXPECT_TRUE(run.analytics->Of("facebook", "first_tap")[0].params.empty());
        EXPECT_FALSE(run.analytics->Of("tenjin", "first_tap")[0].text.has_value());
        // Tenjin first, then Facebook.
        EXPECT_EQ(run.analytics->reports.front().service, "tenjin");
    }
    GameRun restart(dir.Path());
    EXPECT_TRUE(restart.stats->IsFirstTap());
    restart.stats->SetIsFirstTap(true);
    restart.stats->SetIsFirstTap(false);  // the flag never goes back
    EXPECT_TRUE(restart.stats->IsFirstTap());
    // The flag loaded from the save file blocks the report, so neither service hears of the tap
    // again after the restart.
    EXPECT_EQ(restart.analytics->Count("tenjin", "first_tap") + restart.analytics->Count("facebook", "first_tap"), 0);
}

TEST(Statistics, ProgressPersistsAcrossRuns) {
    TempDir dir;
    {
        GameRun first(dir.Path());
        EXPECT_EQ(Storage::Current().Count(), 0);
        // Added to the starting balance, which is why the second run expects StartCoinsValue() +
        // 25.
        first.stats->AddCoins(25, "");
        first.stats->GemsCount() = 7;
        first.stats->CurrentLevelNumber() = 3;
        first.stats->SkippedLevels() = std::vector<int32_t>{2};
        first.stats->IsCompleteGame().SetValueAndForceNotify(true);
        first.stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, "1004");
    }
    GameRun second(dir.Path());
    StatisticsManager& s = *second.stats;
    EXPECT_EQ(s.CoinsCount().Value(), GameSettings::Instance()->StartCoinsValue() + 25);
    EXPECT_EQ(s.GemsCount().Value(), 7);
    EXPECT_EQ(s.CurrentLevelNumber().Value(), 3);
    EXPECT_EQ(s.SkippedLevels().Value(), std::vector<int32_t>{2});
    EXPECT_TRUE(s.IsCompleteGame().Value());
    std::string skin;
    s.CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, skin);
    EXPECT_EQ(skin, "1004");
    // A value the second run could not read would fall back to its default and log a warning, so
    // this also guards the stored formats.
    EXPECT_EQ(second.log.Count(LogLevel::Warning, "cannot be read") + second.log.Count(LogLevel::Error), 0);
}

TEST(Statistics, HandCorruptedEntriesStartWithDefaultsAndAWarning) {
    TempDir dir;
    {
        // The store and this engine are gone at the end of the block, before GameRun opens the
        // same directory.
        Engine engine;
        auto store = SqliteStore::Open(dir.Path());
        store->SetString("skipped_levels", "[1,2");
        // This text is well-formed JSON, but itemType is a string where the stored form has a
        // number, so it is the shape that is refused. The list above fails earlier, for want of
        // its closing bracket.
        store->SetString("shop_equipped_items_key", "{\"equippedShopItems\":[{\"itemType\":\"11\"}]}");
    }
    GameRun run(dir.Path());
    EXPECT_TRUE(run.stats->SkippedLevels().Value().empty());
    EXPECT_TRUE(run.stats->CurrentShopEquippedItems().EquippedShopItems().empty());
    EXPECT_EQ(run.log.Count(LogLevel::Warning, "skipped_levels"), 1);
    EXPECT_EQ(run.log.Count(LogLevel::Warning, "shop_equipped_items_key"), 1);
    // Left as they were until the values next change.
    EXPECT_EQ(Storage::Current().GetString("skipped_levels", ""), "[1,2");
    // The next assignment replaces the unreadable text with a valid list.
    run.stats->SkippedLevels() = std::vector<int32_t>{5};
    EXPECT_EQ(Storage::Current().GetString("skipped_levels", ""), "[5]");
}

}  // namespace
