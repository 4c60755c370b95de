// The cheat screen from the developer tools: with cheats on, the game screen's button opens it
// (its class registered by the root, not by the game's screens) and its buttons decide the level.
#include "devtools/CheatScreen.h"
#include "gameplay/Level.h"
#include "screens/GameScreen.h"
#include "support/GameHarness.h"

namespace {
class CheatFlow : public GameHarness {
protected:
    void TearDown() override {
        GameScreen::SetCheatsEnabled(false);
        GameHarness::TearDown();
    }
    GameScreen* Game() { return Screen<GameScreen>(UiScreenType::GameScreen); }
    bool Ready() { return CurrentLevel() && Game() && InputEnabled() && !Fading(); }
};
}  // namespace

TEST_F(CheatFlow, TheButtonOpensTheCheatScreenWhoseWinDecidesTheLevel) {
    StartGame(5);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Run([&] { return Ready(); }, 10));
    ASSERT_TRUE(Game()->cheatButton);
    EXPECT_FALSE(Game()->cheatButton->GetGameObject()->ActiveSelf()) << "hidden without --cheats";
    StopGame();

    GameScreen::SetCheatsEnabled(true);
    StartGame(5);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Run([&] { return Ready(); }, 10));
    ASSERT_TRUE(Game()->cheatButton->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Click(Game()->cheatButton->GetGameObject()), "clicked");
    CheatScreen* cheats = nullptr;
    ASSERT_TRUE(Run([&] { return (cheats = Screen<CheatScreen>(UiScreenType::CheatScreen)) != nullptr; }, 2));
    ASSERT_TRUE(cheats->winButton);
    engine->RunSeconds(0.5);
    Level* level = CurrentLevel();
    EXPECT_EQ(Click(cheats->winButton->GetGameObject()), "clicked");
    ASSERT_TRUE(Run([&] { return level->IsResultDecided(); }, 2));
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
    StopGame();
}
