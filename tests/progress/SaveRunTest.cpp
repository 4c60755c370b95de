// Whole runs of the game on one save directory, as `ricochet --save DIR` makes them.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Application.h"
#include "core/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinManager.h"
#include "support/TempDir.h"

namespace {

// Runs given the same `save` share one store, and 30 frames bound each run so that RunHeadless
// returns.
AppOptions Options(const std::string& save) {
    AppOptions o;
    o.headless = true;
    o.frames = 30;
    o.save = save;
    return o;
}

// The inner block destroys the first Application before the second opens the same folder, so the
// values checked at the end have come through the save file.
TEST(SaveRuns, AFirstLaunchWritesNoProgressThenValuesPersist) {
    TempDir dir;
    {
        Application app(Options(dir.Path()));
        ASSERT_TRUE(app.Start());
        app.RunHeadless();
        KeyValueStore& store = Storage::Current();
        EXPECT_NE(store.Describe().find("prefs.sqlite3"), std::string::npos);
        for (const char* key : {"current_level_number", "coins_count", "gems_count", "is_first_launch",
                                "is_complete_game", "skipped_levels", "first_tap", "shop_equipped_items_key"})
            EXPECT_FALSE(store.HasKey(key)) << key;
        // The one thing a first launch settles: the skin to work toward.
        EXPECT_FALSE(PlayerSkinManager::Instance()->CurrentSkinInProgress().empty());
        StatisticsManager* stats = StatisticsManager::Instance();
        // The accessor returns the persistent property itself, so this assignment stores 100;
        // AddCoins then makes it the 155 expected after the restart.
        stats->CoinsCount() = 100;
        stats->AddCoins(55, "");
        stats->GemsCount() = 3;
        stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, "1004");
    }
    Application again(Options(dir.Path()));
    ASSERT_TRUE(again.Start());
    again.RunHeadless();
    StatisticsManager* stats = StatisticsManager::Instance();
    EXPECT_EQ(stats->CoinsCount().Value(), 155);
    EXPECT_EQ(stats->GemsCount().Value(), 3);
    // The string starts empty, so a lookup that finds nothing fails the comparison below.
    std::string skin;
    stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, skin);
    EXPECT_EQ(skin, "1004");
}

TEST(SaveRuns, AHandCorruptedSaveFileStartsWithDefaultsAndAnError) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game opens it. It is not an SQLite database, and the coin amount in it must not be picked
    // up.
    std::ofstream(dir.Path() + "/prefs.sqlite3") << "coins_count = 99999999\n";
    // The sink is created before the application so that it also catches what is logged while the
    // save is opened.
    MemoryLogSink log;
    Application app(Options(dir.Path()));
    ASSERT_TRUE(app.Start());
    app.RunHeadless();
    EXPECT_EQ(log.Count(LogLevel::Error, "moved it to"), 1);
    EXPECT_EQ(StatisticsManager::Instance()->CoinsCount().Value(), GameSettings::Instance()->StartCoinsValue());
}

// Values of another type than the game writes are not silently replaced by defaults: those that
// convert exactly are read with a warning, the others are kept under "<key>.unreadable".
TEST(SaveRuns, MistypedValuesAreConvertedOrKeptAsideWithAWarning) {
    TempDir dir;
    {
        // This handle lives in its own block and is released before the game opens the same
        // database.
        auto store = SqliteStore::Open(dir.Path());
        ASSERT_TRUE(store);
        store->SetString("coins_count", "750");
        // 5.0 has no fraction and converts exactly to level 5, as "750" does to 750 coins; "lots"
        // has no integer form, so gems read as 0.
        store->SetFloat("current_level_number", 5.0f);
        store->SetString("gems_count", "lots");
    }
    MemoryLogSink log;
    {
        Application app(Options(dir.Path()));
        ASSERT_TRUE(app.Start());
        app.RunHeadless();
        StatisticsManager* stats = StatisticsManager::Instance();
        EXPECT_EQ(stats->CoinsCount().Value(), 750);
        EXPECT_EQ(stats->CurrentLevelNumber().Value(), 5);
        EXPECT_EQ(stats->GemsCount().Value(), 0);
        // The new amount, 0 + 3, is written as an integer under the original key, while the old
        // text has to survive under the other one.
        stats->AddGems(3, "");
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "'coins_count' is a string, not an integer; it is read"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'current_level_number' is a float"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "kept under 'gems_count.unreadable'"), 1);
    // The application is gone by now, so this reads what the run left on disk.
    auto store = SqliteStore::Open(dir.Path());
    EXPECT_EQ(store->GetString("gems_count.unreadable", ""), "lots");
    EXPECT_EQ(store->GetInt("gems_count", 0), 3);
}

}  // namespace
