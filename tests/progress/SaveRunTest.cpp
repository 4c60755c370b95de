// Whole runs of the game on one save directory, as `ricochet --save DIR` makes them.
#include <gtest/gtest.h>

#include <fstream>

#include "core/Application.h"
#include "core/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinManager.h"
#include "support/TempDir.h"

namespace {

// Runs the whole application without a window on a temporary save directory and checks what the
// managers and the store hold. Options gives both tests the same short run of 30 frames; a test
// builds an Application, calls Start, then RunHeadless, and reads the results through the
// singletons. In the first test the second application is built after the first has been
// destroyed, so the values it shows come from the directory.
AppOptions Options(const std::string& save) {
    AppOptions o;
    o.headless = true;
    o.frames = 30;
    o.save = save;
    return o;
}

TEST(SaveRuns, AFirstLaunchWritesNoProgressThenValuesPersist) {
    TempDir dir;
    {
        Application app(Options(dir.Path()));
        ASSERT_TRUE(app.Start());
        app.RunHeadless();
        KeyValueStore& store = Storage::Current();
        // The description names the file, which shows that the run uses the save directory and not
        // a memory store.
        EXPECT_NE(store.Describe().find("prefs.sqlite3"), std::string::npos);
        for (const char* key : {"current_level_number", "coins_count", "gems_count", "is_first_launch",
                                "is_complete_game", "skipped_levels", "first_tap", "shop_equipped_items_key"})
            EXPECT_FALSE(store.HasKey(key)) << key;
        // The one thing a first launch settles: the skin to work toward.
        EXPECT_FALSE(PlayerSkinManager::Instance()->CurrentSkinInProgress().empty());
        StatisticsManager* stats = StatisticsManager::Instance();
        stats->CoinsCount() = 100;
        // The amount is added to the 100 assigned just before, so the next run must find 155.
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
    std::string skin;
    stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, skin);
    EXPECT_EQ(skin, "1004");
}

TEST(SaveRuns, AHandCorruptedSaveFileStartsWithDefaultsAndAnError) {
    TempDir dir;
    // Plain text is not a SQLite database. The temporary stream is closed at the end of this
    // statement, so the text is on disk before the application opens the file.
    std::ofstream(dir.Path() + "/prefs.sqlite3") << "coins_count = 99999999\n";
    // Created before the application, so that messages logged while the store is opened are
    // counted.
    MemoryLogSink log;
    Application app(Options(dir.Path()));
    ASSERT_TRUE(app.Start());
    app.RunHeadless();
    EXPECT_EQ(log.Count(LogLevel::Error, "moved it to"), 1);
    EXPECT_EQ(StatisticsManager::Instance()->CoinsCount().Value(), GameSettings::Instance()->StartCoinsValue());
}

}  // namespace
