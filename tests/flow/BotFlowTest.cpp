// The bot's answers to the lose popup: it replays a lost level until it has lost it
// `maxLossesInRow` times in a row, then skips it.
#include <gtest/gtest.h>

#include "gameplay/Level.h"
#include "platform/core/Engine.h"
#include "platform/scene/Scene.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "devtools/AutoPlayer.h"
#include "screens/GameScreen.h"
#include "support/GameHarness.h"
#include "ui/UiManager.h"

namespace {
class BotFlow : public GameHarness {};

TEST_F(BotFlow, TheBotSkipsALevelOnlyAfterItsLossesInARow) {
    for (int limit : {1, 2, 3}) {
        SCOPED_TRACE(limit);
        StartGame(5);
        ASSERT_TRUE(Run([&] { return CurrentLevel() && UiManager::Instance()->IsInputEnabled(); }, 10));
        AutoPlayer* bot = Scene::Current()->CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        bot->maxLossesInRow = limit;
        for (int loss = 1; loss <= limit; ++loss) {
            SCOPED_TRACE(loss);
            Level* level = CurrentLevel();
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(Stats()->CurrentLevelNumber().Value(), 0) << "skipped before its losses in a row";
            level->Lose();
            // The bot answers the popup: a fresh attempt at the same level, or the next level.
            ASSERT_TRUE(Run(
                [&] {
                    Level* now = CurrentLevel();
                    return now && now != level && !LevelsManager::Instance()->IsLevelChangePending() &&
                           UiManager::Instance()->IsInputEnabled();
                },
                30));
        }
        EXPECT_EQ(Stats()->CurrentLevelNumber().Value(), 1);
        EXPECT_EQ(bot->Losses(), limit);
        EXPECT_EQ(bot->Skips(), 1);
        StopGame();
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
    }
}
}  // namespace
