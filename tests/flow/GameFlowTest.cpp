// The whole game headless: start-up, the loader, the game screen behind the fade, wins, losses,
// skips, replays, the end of the level list, a restart on the same save, the analytics protocol
// and the bot. Input goes through the UI's pointer queue, as a finger's would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticKeys.h"
#include "support/GameHarness.h"
#include "content/MainScene.h"
#include "content/ManagerTemplates.h"
#include "gameplay/Level.h"
#include "platform/analytics/AnalyticsServices.h"
#include "platform/analytics/memory/MemoryAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelsManager.h"
#include "progress/MiniMap.h"
#include "progress/StatisticsManager.h"
#include "devtools/AutoPlayer.h"
#include "screens/CompleteGameScreen.h"
#include "screens/GameScreen.h"
#include "screens/LoseScreen.h"
#include "screens/WinScreen.h"
#include "shop/PlayerSkinManager.h"
#include "shop/preview/UiCannon.h"
#include "ui/FadeTransition.h"
#include "ui/UIValueCounter.h"
#include "ui/UiManager.h"

namespace {
class GameFlow : public GameHarness {
protected:
    // The variable is set before the game starts, so that it is there when the game looks for it;
    // the last argument replaces a value already in the environment.
    void Start() {
        // A well-formed attribution key, so the attribution reports are recorded too.
        ::setenv("RICOCHET_TENJIN_API_KEY", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1);
        StartGame(7);
    }
    void Stop() { StopGame(); }
    // Starts the game and waits until the first level is created behind the fade.
    void StartToLevel() {
        Start();
        // A failed ASSERT leaves just the function it stands in, so this check keeps the waits
        // below from running on a game that did not start.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Run([&] { return CurrentLevel() && Screen<GameScreen>(UiScreenType::GameScreen); }, 10));
        // Input comes on later than the level, which is created behind the fade, so a test may tap
        // only after this second wait.
        ASSERT_TRUE(Run([&] { return UiManager::Instance()->IsInputEnabled(); }, 5));
    }

    // Counts from 0, whereas the label, the trace and the skipped list count from 1: 0 here is
    // "Level 1" there.
    int LevelNumber() { return Stats()->CurrentLevelNumber().Value(); }

    // A finger press and release on the button's centre.
    void Tap(Button* button) {
        ASSERT_NE(button, nullptr);
        RectTransform* rt = button->GetComponent<RectTransform>();
        Vector2 p = Canvas::Of(rt)->WorldToScreen(rt->WorldPoint({0.5f, 0.5f}));
        PointerInput::Press(p);
        engine->Step();
        PointerInput::Release(p);
        engine->Step();
    }
    // Waits for the button to be pressable (its popup shown, input on), then taps it.
    void TapWhenReady(const std::function<Button*()>& button) {
        ASSERT_TRUE(Run(
            [&] {
                Button* b = button();
                if (!b || !UiManager::Instance()->IsInputEnabled() || Fading()) return false;
                float scale = 1;
                for (Transform* t = b->GetTransform(); t && !t->GetGameObject()->GetComponent<Canvas>();
                     t = t->Parent())
                    scale *= t->LocalScale().x;
                return scale > 0.99f;
            },
            8));
        Tap(button());
    }

    void WinAndOpenPopup() {
        Level* level = CurrentLevel();
        ASSERT_NE(level, nullptr);
        level->Win();
        ASSERT_TRUE(Run([&] { return Screen<WinScreen>(UiScreenType::WinPopup) != nullptr; }, 5));
    }
    void LoseAndOpenPopup() {
        Level* level = CurrentLevel();
        ASSERT_NE(level, nullptr);
        level->Lose();
        ASSERT_TRUE(Run([&] { return Screen<LoseScreen>(UiScreenType::LosePopup) != nullptr; }, 20));
    }
    // Waits for the next level attempt: a fresh level behind a fresh game screen, input back on.
    void WaitForNewLevel(Level* old) {
        // The old level is compared by address and not read, so it may already be destroyed. Its
        // pointer has to be taken before the action that changes the level; taken later, it could
        // be the new level's, and the wait would run out.
        ASSERT_TRUE(Run(
            [&] {
                Level* l = CurrentLevel();
                return l && l != old && !LevelsManager::Instance()->IsLevelChangePending() &&
                       UiManager::Instance()->IsInputEnabled();
            },
            10));
    }
    std::vector<int> CreatedNumbers() const {
        std::vector<int> numbers;
        for (const std::string& line : trace->lines) {
            if (line.find("\"level_created\"") == std::string::npos) continue;
            // The key with its quotes and colon is 9 characters long, so atoi starts right behind
            // it: "number":12 gives 12. The numbers keep the order of creation, and a replayed
            // level is listed again.
            size_t at = line.find("\"number\":");
            if (at != std::string::npos) numbers.push_back(std::atoi(line.c_str() + at + 9));
        }
        return numbers;
    }
    std::vector<Status> MapStatuses() {
        GameScreen* screen = Screen<GameScreen>(UiScreenType::GameScreen);
        // The statuses come from LevelsManager, not from the shapes on screen. Without a game
        // screen the list is empty, which matches none of the expected maps.
        return screen ? ToStatuses(LevelsManager::Instance()->GetMiniMapSettings()) : std::vector<Status>{};
    }
    static std::vector<Status> ToStatuses(const MiniMapLevelSettings& s) {
        std::vector<Status> out;
        for (const auto& e : s.ElementSettings()) out.push_back(e.GetStatus());
        return out;
    }
    // Reports as "service:event" strings, in order.
    std::vector<std::string> Reports(size_t from = 0) const {
        // With the report count taken before an action as the start, the list holds just what was
        // reported after it.
        std::vector<std::string> out;
        for (size_t i = from; i < analytics->reports.size(); ++i)
            out.push_back(analytics->reports[i].service + ":" + analytics->reports[i].event);
        return out;
    }
};

TEST_F(GameFlow, StartShowsLoaderThenFirstLevelBehindFadeWithHintAndMap) {
    Start();
    engine->Step();
    EXPECT_NE(Screen<BaseScreen>(UiScreenType::LoaderScreen), nullptr);
    EXPECT_EQ(CurrentLevel(), nullptr);
    ASSERT_TRUE(Run([&] { return CurrentLevel() != nullptr; }, 10));
    // The level is created behind the fade, by which time the loader is gone.
    EXPECT_EQ(Screen<BaseScreen>(UiScreenType::LoaderScreen), nullptr);
    GameScreen* screen = Screen<GameScreen>(UiScreenType::GameScreen);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->levelLabel->GetText(), "Level 1");
    EXPECT_EQ(CreatedNumbers(), std::vector<int>{1});
    EXPECT_EQ(MapStatuses(),
              (std::vector<Status>{Status::Current, Status::None, Status::None, Status::None, Status::None}));
    ASSERT_NE(screen->miniMap.Get(), nullptr);
    EXPECT_EQ(screen->miniMap->levelShapes.size(), 5u);
    ASSERT_TRUE(Run([&] { return screen->minihelpAnimator->CurrentStateName() == "Shown"; }, 3));
    EXPECT_EQ(screen->CurrentScreenState(), ScreenState::Main);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(GameFlow, WinPaysTheRewardOnNextAndAdvancesOnceEvenWhenNextIsPressedTwice) {
    StartToLevel();
    Level* first = CurrentLevel();
    int coins = Stats()->CoinsCount().Value();
    int reward = first->RewardedCoinsOnLevel();
    WinAndOpenPopup();
    WinScreen* win = Screen<WinScreen>(UiScreenType::WinPopup);
    EXPECT_EQ(win->coinsValueLabel->GetText(), "+" + std::to_string(reward));
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->CurrentScreenState(), ScreenState::Win);
    ASSERT_TRUE(Run([&] { return win->progressText->GetText() == "20%"; }, 5));  // 1 of the chunk's 5
    // Two presses of next in one moment: one advance, one reward.
    win->nextButton->Press();
    win->nextButton->Press();
    win->getButton->Press();
    EXPECT_EQ(LevelNumber(), 1);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins + reward);
    WaitForNewLevel(first);
    EXPECT_EQ(LevelNumber(), 1);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins + reward);
    EXPECT_EQ(CreatedNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(MapStatuses(),
              (std::vector<Status>{Status::Complete, Status::Current, Status::None, Status::None, Status::None}));
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->levelLabel->GetText(), "Level 2");
}

// A win is stored the moment it is decided: closing the game then, or on the popup after the
// prize was shown, loses nothing and pays nothing twice on the next launch.
TEST_F(GameFlow, AWinIsStoredWhenDecidedSoClosingBeforeNextNeitherLosesNorRepaysIt) {
    StartToLevel();
    LevelsManager* levels = LevelsManager::Instance();
    const LevelChunkSettings* chunk = levels->GetCurrentChunkSettings(1);
    ASSERT_NE(chunk, nullptr);
    int last = chunk->MaxChunkLevel() - 1;  // the chunk's last level: it hands out the skin
    Stats()->CurrentLevelNumber() = last;
    Level* first = CurrentLevel();
    levels->ReplayLevel();
    WaitForNewLevel(first);
    int coins = Stats()->CoinsCount().Value();
    int reward = CurrentLevel()->RewardedCoinsOnLevel();
    std::string prize = PlayerSkinManager::Instance()->CurrentSkinInProgress();
    ASSERT_FALSE(prize.empty());
    CurrentLevel()->Win();
    Stop();  // closed the moment the win was decided

    StartToLevel();
    EXPECT_EQ(LevelNumber(), last + 1);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins + reward);
    std::string equipped;
    Stats()->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, equipped);
    EXPECT_EQ(equipped, prize);
    std::string next = PlayerSkinManager::Instance()->CurrentSkinInProgress();
    EXPECT_NE(next, prize);

    // The next win, closed on its popup after the animation: paid once, the same skin still
    // in progress (no prize in mid-chunk), and the level moved on.
    coins = Stats()->CoinsCount().Value();
    reward = CurrentLevel()->RewardedCoinsOnLevel();
    WinAndOpenPopup();
    ASSERT_TRUE(Run([&] { return Screen<WinScreen>(UiScreenType::WinPopup)->progressText->GetText() != "0%"; }, 5));
    Stop();
    StartToLevel();
    EXPECT_EQ(LevelNumber(), last + 2);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins + reward);
    EXPECT_EQ(PlayerSkinManager::Instance()->CurrentSkinInProgress(), next);
}

TEST_F(GameFlow, SkipFromTheLoseScreenIsReportedTwiceAndMarksTheLevelFailed) {
    StartToLevel();
    Level* first = CurrentLevel();
    int coins = Stats()->CoinsCount().Value();
    LoseAndOpenPopup();
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->CurrentScreenState(), ScreenState::Lose);
    size_t before = analytics->reports.size();
    TapWhenReady([&]() -> Button* {
        LoseScreen* lose = Screen<LoseScreen>(UiScreenType::LosePopup);
        return lose ? lose->skipButton.Get() : nullptr;
    });
    EXPECT_EQ(Reports(before),
              (std::vector<std::string>{"tenjin:level_skip", "facebook:level_skip", "gameanalytics:level_skip",
                                        "engine:level_skip", "tenjin:level_skip", "facebook:level_skip"}));
    for (size_t i = before; i < analytics->reports.size(); ++i) {
        const AnalyticsReport& r = analytics->reports[i];
        if (r.text) {
            EXPECT_EQ(*r.text, "1");
        }
        if (r.index) {
            EXPECT_EQ(*r.index, 1);
        }
    }
    WaitForNewLevel(first);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins);  // a skip pays nothing
    EXPECT_EQ(Stats()->SkippedLevels().Value(), std::vector<int32_t>{1});
    EXPECT_EQ(MapStatuses(),
              (std::vector<Status>{Status::Failed, Status::Current, Status::None, Status::None, Status::None}));
    // The shape of the skipped level is painted with the skip colour.
    GameScreen* screen = Screen<GameScreen>(UiScreenType::GameScreen);
    Image* shape = screen->miniMap->levelShapes[0]->GetComponent<Image>();
    EXPECT_EQ(shape->color, MiniMapSettings::Instance()->SkipColor());
}

TEST_F(GameFlow, ReplayFromTheLoseScreenRestartsTheSameLevelAndReachesAllFourServices) {
    StartToLevel();
    Level* first = CurrentLevel();
    LoseAndOpenPopup();
    size_t before = analytics->reports.size();
    TapWhenReady([&]() -> Button* {
        LoseScreen* lose = Screen<LoseScreen>(UiScreenType::LosePopup);
        return lose ? lose->replayButton.Get() : nullptr;
    });
    EXPECT_EQ(Reports(before), (std::vector<std::string>{"tenjin:level_replay", "facebook:level_replay",
                                                         "gameanalytics:level_replay", "engine:level_replay"}));
    WaitForNewLevel(first);
    EXPECT_EQ(LevelNumber(), 0);
    EXPECT_EQ(CreatedNumbers(), (std::vector<int>{1, 1}));
    EXPECT_EQ(Screen<LoseScreen>(UiScreenType::LosePopup), nullptr);
    Transform* screens = UiManager::Instance()->screenTransform.Get();
    ASSERT_TRUE(Run([&] { return screens->ChildCount() == 1; }, 2));  // the lose popup is gone too

    // The game screen's replay button reaches only Tenjin and Facebook.
    Level* second = CurrentLevel();
    // Both the level and the report count are taken anew; with the old ones, the wait would end at
    // once and the list would include the first replay.
    before = analytics->reports.size();
    TapWhenReady([&]() -> Button* {
        GameScreen* s = Screen<GameScreen>(UiScreenType::GameScreen);
        return s ? s->replayButton.Get() : nullptr;
    });
    EXPECT_EQ(Reports(before), (std::vector<std::string>{"tenjin:level_replay", "facebook:level_replay"}));
    WaitForNewLevel(second);
    EXPECT_EQ(CreatedNumbers(), (std::vector<int>{1, 1, 1}));
}

TEST_F(GameFlow, TheLastLevelOpensTheCompletePopupOnceThenLevelsAreDrawnAtRandom) {
    StartToLevel();
    LevelsManager* levels = LevelsManager::Instance();
    ASSERT_GE(levels->LevelsCount(), 24);
    int last = levels->LevelsCount() - 1;
    // Storing a number and then replaying jumps straight to a level, since ReplayLevel loads
    // whatever number is stored. The trace counts from 1 and so shows last + 1.
    Stats()->CurrentLevelNumber() = last;
    Level* first = CurrentLevel();
    levels->ReplayLevel();
    WaitForNewLevel(first);
    EXPECT_EQ(CreatedNumbers().back(), last + 1);
    WinAndOpenPopup();
    TapWhenReady([&]() -> Button* {
        WinScreen* w = Screen<WinScreen>(UiScreenType::WinPopup);
        if (!w) return nullptr;
        // Either the get button or next can be the one to press here. Get is chosen once it is
        // past half size; TapWhenReady still waits until the chosen button has reached full size.
        return w->getButton->GetTransform()->LocalScale().x > 0.5f ? w->getButton.Get() : w->nextButton.Get();
    });
    ASSERT_TRUE(Run([&] { return Screen<CompleteGameScreen>(UiScreenType::CompleteGamePopup) != nullptr; }, 3));
    EXPECT_TRUE(Stats()->IsCompleteGame().Value());
    Level* played = CurrentLevel();
    TapWhenReady([&]() -> Button* {
        CompleteGameScreen* c = Screen<CompleteGameScreen>(UiScreenType::CompleteGamePopup);
        return c ? c->closeButton.Get() : nullptr;
    });
    WaitForNewLevel(played);
    // The pick is random, so its range is checked and not its value.
    int n = LevelNumber();
    EXPECT_GE(n, 0);
    EXPECT_LT(n, levels->LevelsCount());
    // Later wins never open the complete popup again and show no skin progress.
    Level* random = CurrentLevel();
    WinAndOpenPopup();
    EXPECT_FALSE(Screen<WinScreen>(UiScreenType::WinPopup)->uiCannon->GetGameObject()->ActiveSelf());
    TapWhenReady([&]() -> Button* {
        WinScreen* w = Screen<WinScreen>(UiScreenType::WinPopup);
        return w ? w->nextButton.Get() : nullptr;
    });
    EXPECT_EQ(Screen<CompleteGameScreen>(UiScreenType::CompleteGamePopup), nullptr);
    WaitForNewLevel(random);
}

TEST_F(GameFlow, ARestartOnTheSameSaveResumesWhereThePlayerWas) {
    StartToLevel();
    Level* first = CurrentLevel();
    WinAndOpenPopup();
    TapWhenReady([&]() -> Button* {
        WinScreen* w = Screen<WinScreen>(UiScreenType::WinPopup);
        return w ? w->nextButton.Get() : nullptr;
    });
    WaitForNewLevel(first);
    int coins = Stats()->CoinsCount().Value();
    // The second start reads what the first one stored. The trace begins empty again, which is why
    // the created numbers are just 2 and not 1, 2, 2.
    Stop();

    StartToLevel();
    EXPECT_EQ(LevelNumber(), 1);
    EXPECT_EQ(Stats()->CoinsCount().Value(), coins);
    EXPECT_EQ(CreatedNumbers(), std::vector<int>{2});
    EXPECT_EQ(Screen<GameScreen>(UiScreenType::GameScreen)->levelLabel->GetText(), "Level 2");
}

// A stored number past the last level means the list was completed: the game says so once,
// counts as complete and draws levels at random instead of replaying the last one with an
// ever-growing number.
TEST_F(GameFlow, AStoredNumberPastTheListCountsAsCompleteOnceWithAWarning) {
    StartToLevel();
    LevelsManager* levels = LevelsManager::Instance();
    Stats()->CurrentLevelNumber() = levels->LevelsCount() + 5;
    Level* first = CurrentLevel();
    levels->ReplayLevel();
    WaitForNewLevel(first);
    EXPECT_TRUE(Stats()->IsCompleteGame().Value());
    EXPECT_GE(LevelNumber(), 0);
    EXPECT_LT(LevelNumber(), levels->LevelsCount());
    EXPECT_EQ(log->Count(LogLevel::Warning, "counts as complete"), 1);
    for (int i = 0; i < 3; ++i) {  // later wins stay inside the list, with no further warning
        Level* played = CurrentLevel();
        WinAndOpenPopup();
        EXPECT_LT(LevelNumber(), levels->LevelsCount());
        levels->NextLevel(false);
        WaitForNewLevel(played);
    }
    EXPECT_EQ(Screen<CompleteGameScreen>(UiScreenType::CompleteGamePopup), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Warning, "counts as complete"), 1);
}

// Stored values at the 32-bit limit neither wrap around nor overflow: the level counts as past
// the list, the label and the coin counter saturate, and a reward that does not fit is a warning.
TEST_F(GameFlow, StoredValuesAtTheIntegerLimitSaturateWithAWarning) {
    {
        auto store = SqliteStore::Open(save.string());
        ASSERT_TRUE(store);
        store->SetInt("current_level_number", std::numeric_limits<int32_t>::max());
        store->SetInt("coins_count", std::numeric_limits<int32_t>::max());
    }
    StartToLevel();
    LevelsManager* levels = LevelsManager::Instance();
    EXPECT_LT(LevelNumber(), levels->LevelsCount());
    EXPECT_EQ(log->Count(LogLevel::Warning, "counts as complete"), 1);
    GameScreen* screen = Screen<GameScreen>(UiScreenType::GameScreen);
    EXPECT_EQ(screen->levelLabel->GetText().find('-'), std::string::npos);
    UIValueCounter* counter = screen->CoinsCounter();
    ASSERT_NE(counter, nullptr);
    counter->AddValue(5);
    EXPECT_EQ(counter->prevValue, std::numeric_limits<int32_t>::max());
    Level* played = CurrentLevel();
    WinAndOpenPopup();
    EXPECT_EQ(Stats()->CoinsCount().Value(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(log->Count(LogLevel::Warning, "stops at its limit"), 1);
    levels->NextLevel(false);
    WaitForNewLevel(played);
    EXPECT_GE(LevelNumber(), 0);
    EXPECT_LT(LevelNumber(), levels->LevelsCount());
    KeyValueStore& live = Storage::Current();
    EXPECT_EQ(live.GetInt("coins_count", 0), std::numeric_limits<int32_t>::max());
    EXPECT_GE(live.GetInt("current_level_number", -1), 0);
}

TEST_F(GameFlow, TheBotWinsTheFirstLevelThroughTheScreenAndReportsInProtocolOrder) {
    StartToLevel();
    GameObject* botObject = Scene::Current()->CreateObject("AutoPlayer");
    AutoPlayer* bot = botObject->AddComponent<AutoPlayer>();
    size_t before = analytics->reports.size();
    ASSERT_TRUE(Run(
        [&] {
            return bot->Wins() >= 1 && LevelNumber() == 1 && CurrentLevel() &&
                   !LevelsManager::Instance()->IsLevelChangePending();
        },
        240));
    std::vector<std::string> rows = Reports(before);
    std::vector<std::string> expected = {"tenjin:first_tap",       "facebook:first_tap",    "gameanalytics:Start",
                                         "engine:level_start",     "tenjin:level_complete", "facebook:level_complete",
                                         "gameanalytics:Complete", "engine:level_complete"};
    std::vector<std::string> seen;
    for (const std::string& r : rows)
        if (std::find(expected.begin(), expected.end(), r) != expected.end()) seen.push_back(r);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Stats()->IsFirstTap());
    EXPECT_EQ(bot->Losses(), 0);
}
TEST_F(GameFlow, ChunkMapStatusesMarkersAndTheCurrentShape) {
    StartToLevel();
    LevelsManager* levels = LevelsManager::Instance();
    LevelChunkSettings chunk;
    chunk.chunkLevels = MinMaxInt(1, 5);
    chunk.bonusLevels = {3, 4, 5};
    levels->levelsChunkSettings = {chunk};
    Stats()->CurrentLevelNumber() = 2;
    Stats()->SkippedLevels().SetValueAndForceNotify({2});
    EXPECT_EQ(ToStatuses(levels->GetMiniMapSettings()),
              (std::vector<Status>{Status::Complete, Status::Failed, Status::Current, Status::None, Status::None}));
    Level* first = CurrentLevel();
    levels->ReplayLevel();
    WaitForNewLevel(first);
    GameScreen* screen = Screen<GameScreen>(UiScreenType::GameScreen);
    MiniMap* map = screen->miniMap.Get();
    ASSERT_EQ(map->levelShapes.size(), 5u);
    EXPECT_FLOAT_EQ(map->levelShapes[2]->GetComponent<RectTransform>()->Size().y, 48);
    // Bonus levels 4 and 5 are still to play: a bonus marker each; the current bonus level 3 none.
    EXPECT_EQ(map->markersTransform->GetTransform()->ChildCount(), 2);
    EXPECT_FALSE(map->mapIcon->GetGameObject()->ActiveSelf());  // this chunk has no icon

    // No chunk covers the level: an empty map, no skin progress, and the next button still works.
    levels->levelsChunkSettings.clear();
    Level* second = CurrentLevel();
    levels->ReplayLevel();
    WaitForNewLevel(second);
    EXPECT_TRUE(Screen<GameScreen>(UiScreenType::GameScreen)->miniMap->levelShapes.empty());
    Level* third = CurrentLevel();
    WinAndOpenPopup();
    EXPECT_FALSE(Screen<WinScreen>(UiScreenType::WinPopup)->uiCannon->GetGameObject()->ActiveSelf());
    TapWhenReady([&]() -> Button* {
        WinScreen* w = Screen<WinScreen>(UiScreenType::WinPopup);
        return w ? w->nextButton.Get() : nullptr;
    });
    WaitForNewLevel(third);
    EXPECT_EQ(LevelNumber(), 3);
}
}  // namespace

TEST_F(GameFlow, TheFingerTrailFollowsADragInPixelsAndClearsOnRelease) {
    StartToLevel();
    GameScreen* screen = Screen<GameScreen>(UiScreenType::GameScreen);
    ASSERT_NE(screen, nullptr);
    Transform* trailObject = screen->GetTransform()->Find("Trail");
    ASSERT_NE(trailObject, nullptr);
    TrailRenderer* trail = trailObject->GetGameObject()->GetComponent<TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    ASSERT_TRUE(Run([&] { return !Fading(); }, 5));

    PointerInput::Press({360, 500});
    engine->Step();
    // Each move gets its own step, so that the trail can record the way and not just its end. The
    // last position is 360 - 8 * 20 = 200 and 500 - 8 * 10 = 420, as checked below.
    for (int i = 1; i <= 8; ++i) {
        PointerInput::Move({360.0f - 20.0f * i, 500.0f - 10.0f * i});
        engine->Step();
    }
    // The trail's object stands on the finger, in pixels, and has left points behind it.
    EXPECT_NEAR(trailObject->Position().x, 200, 0.01f);
    EXPECT_NEAR(trailObject->Position().y, 420, 0.01f);
    EXPECT_NEAR(trailObject->Position().z, 0, 0.01f);
    EXPECT_GE(trail->PositionCount(), 2);
    // Only its own camera sees it: pixel space, between the level and the interface.
    Camera* pixels = screen->GetTransform()->Find("TrailCamera")->GetGameObject()->GetComponent<Camera>();
    ASSERT_NE(pixels, nullptr);
    // The screen point equals the world position, which means that one unit is one pixel for this
    // camera. The trail needs that to stay under the finger.
    Vector3 onScreen = pixels->WorldToScreenPoint(trailObject->Position());
    EXPECT_NEAR(onScreen.x, 200, 0.5f);
    EXPECT_NEAR(onScreen.y, 420, 0.5f);
    // The mask has one bit per layer. Zero at the trail's layer means that the main camera leaves
    // it out; otherwise it would be drawn a second time, in level space.
    EXPECT_EQ(Camera::Main()->cullingMask & (1u << trailObject->GetGameObject()->Layer()), 0u);

    PointerInput::Release({200, 420});
    engine->Step();
    EXPECT_LE(trail->PositionCount(), 1);  // cleared: at most the point where it stands now
}
