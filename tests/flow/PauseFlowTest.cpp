// The pause popup in the whole game, headless: the game's time stands still behind it, the
// sound and vibration switches are stored, and its replay reports as the lose popup's does.
#include <cstdlib>
#include <string>
#include <vector>

#include "gameplay/Cannon.h"
#include "gameplay/CannonBall.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"
#include "screens/GameScreen.h"
#include "screens/PauseScreen.h"
#include "support/GameHarness.h"

namespace {
// Plays the real game up to a running level, then works the pause popup by clicks and looks at
// game time, stored settings and analytics reports. SetUp leaves each test with a level that takes
// input and no fade in progress. OpenPause clicks the game screen's button and waits for the
// popup; after that the tests alternate clicks with engine runs, because the popup and the level
// change over several frames. Pause looks the popup up anew at each call and gives null once it is
// gone.
class PauseFlow : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        ::setenv("RICOCHET_TENJIN_API_KEY", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1);
        StartGame(5);
        // A fatal failure inside StartGame returns only from that function, so it has to be
        // checked here before the level is waited for.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Run([&] { return CurrentLevel() && InputEnabled() && !Fading(); }, 10));
    }
    GameScreen* Game() { return Screen<GameScreen>(UiScreenType::GameScreen); }
    PauseScreen* Pause() { return Screen<PauseScreen>(UiScreenType::PausePopup); }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The result can
    // therefore be null, and callers check it before use.
    PauseScreen* OpenPause() {
        EXPECT_EQ(Click(Game()->pauseButton->GetGameObject()), "clicked");
        EXPECT_TRUE(Run([&] { return Pause() && InputEnabled(); }, 2));
        return Pause();
    }
    // A drag up from below the cannon and a release: one burst.
    void Fire() {
        Level* level = CurrentLevel();
        // Both points lie at the same angle, 80, at 300 and then 420, so the drag changes its
        // length but not its aim. The engine steps after each pointer event, giving press, move
        // and release a frame of their own.
        Vector3 a = level->cannon->ScreenPointForAngle(80, 300), b = level->cannon->ScreenPointForAngle(80, 420);
        PointerInput::Press(Vector2(a.x, a.y));
        engine->Step();
        PointerInput::Move(Vector2(b.x, b.y));
        engine->Step();
        PointerInput::Release(Vector2(b.x, b.y));
        engine->Step();
    }
    // Lists the reports from index from onwards as service:event, in the order they were made.
    // Pass the size taken before an action to leave out earlier ones.
    std::vector<std::string> Reports(size_t from) const {
        std::vector<std::string> out;
        for (size_t i = from; i < analytics->reports.size(); ++i)
            out.push_back(analytics->reports[i].service + ":" + analytics->reports[i].event);
        return out;
    }
};

TEST_F(PauseFlow, GameTimeStandsStillWhilePausedAndGoesOnAfterResume) {
    Level* level = CurrentLevel();
    Fire();
    engine->RunSeconds(0.3);
    // Guards the front() call below, which needs a ball already in flight.
    ASSERT_FALSE(level->cannonBalls.empty());
    CannonBall* ball = level->cannonBalls.front().Get();
    ASSERT_NE(ball, nullptr);
    // Mid-burst: aiming is off, the pause button answers.
    EXPECT_FALSE(PlayInput::Enabled());
    ASSERT_NE(OpenPause(), nullptr);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(PauseScreen::IsPaused());
    const Vector3 at = ball->GetTransform()->Position();
    const int left = level->CurrentCannonBallCount();
    const double gameTime = Time::TimeSinceStart();
    // The engine keeps stepping for 3 seconds while the time scale is 0, so the ball, the count
    // and the game clock must all match the values saved above.
    engine->RunSeconds(3);
    EXPECT_EQ(ball->GetTransform()->Position(), at);
    EXPECT_EQ(level->CurrentCannonBallCount(), left);
    EXPECT_NEAR(Time::TimeSinceStart(), gameTime, 1e-6);

    EXPECT_EQ(Click(Pause()->resumeButton->GetGameObject()), "clicked");
    // The scale is back at 1 as soon as the click returns, before the popup has gone.
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    ASSERT_TRUE(Run([&] { return !Pause(); }, 2));
    engine->RunSeconds(0.2);
    EXPECT_NE(ball->GetTransform()->Position(), at);
    EXPECT_FALSE(PauseScreen::IsPaused());
}

TEST_F(PauseFlow, TheButtonPausesAndTheSwitchesAreStored) {
    PauseScreen* pause = OpenPause();
    ASSERT_NE(pause, nullptr);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(pause->soundToggle->IsOn());
    EXPECT_TRUE(pause->vibrationToggle->IsOn());
    EXPECT_EQ(Click(pause->soundToggle->GetGameObject()), "clicked");
    EXPECT_FALSE(Stats()->SoundEnabled().Value());
    // Each switch stores its own setting: turning sound off must leave vibration on.
    EXPECT_TRUE(Stats()->VibrationEnabled().Value());
    EXPECT_EQ(Click(pause->vibrationToggle->GetGameObject()), "clicked");
    EXPECT_FALSE(Stats()->VibrationEnabled().Value());
    // The close button resumes too.
    EXPECT_EQ(Click(pause->closeButton->GetGameObject()), "clicked");
    // The popup has to be gone before OpenPause runs again, or its wait could be met by the old
    // one.
    ASSERT_TRUE(Run([&] { return !Pause(); }, 2));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    // The next popup shows what is stored.
    pause = OpenPause();
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->soundToggle->IsOn());
    EXPECT_FALSE(pause->vibrationToggle->IsOn());
}

TEST_F(PauseFlow, ReplayFromThePauseReportsAsTheLosePopupsReplay) {
    Level* first = CurrentLevel();
    PauseScreen* pause = OpenPause();
    ASSERT_NE(pause, nullptr);
    // Taken after the popup opened, so only what the replay click reports is compared. The list
    // must match exactly, in order, with nothing extra.
    size_t before = analytics->reports.size();
    EXPECT_EQ(Click(pause->replayButton->GetGameObject()), "clicked");
    EXPECT_EQ(Reports(before), (std::vector<std::string>{"tenjin:level_replay", "facebook:level_replay",
                                                         "gameanalytics:level_replay", "engine:level_replay"}));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    ASSERT_TRUE(Run(
        [&] {
            Level* l = CurrentLevel();
            // The old level may still be current for a while after the click, so a different
            // pointer is required as well as no pending change.
            return l && l != first && !LevelsManager::Instance()->IsLevelChangePending() && InputEnabled();
        },
        10));
    EXPECT_EQ(Pause(), nullptr);
    // Level numbers count from 0, so a replay stays on the first level.
    EXPECT_EQ(Stats()->CurrentLevelNumber().Value(), 0);
}
}  // namespace
