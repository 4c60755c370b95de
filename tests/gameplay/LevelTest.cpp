// The level's rules: progress and the split tree, the win, the loss and its order, one result
// per attempt, non-stop mode, what dies with a level.
#include "GameplayFixture.h"

#include "destruction/FragmentPool.h"
#include "gameplay/CannonAmmo.h"
#include "gameplay/CannonBall.h"
#include "gameplay/CubeObject.h"
#include "gameplay/DeathLine.h"
#include "gameplay/TurtleEnemy.h"
#include "gameplay/UiAnnouncer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SpriteRenderer.h"
#include "screens/GameScreen.h"
#include "platform/render/TextMesh.h"
#include "shop/ShopManager.h"
#include "ui/UiManager.h"

namespace {
// An event's own time, so gaps between events can be checked without counting frames.
double T(const Json& e) { return e["t"].get<double>(); }

// Hits every live block and turtle of the level once.
void HitEverything(Level* level, int damage) {
    // Works on copies, because a hit can remove a block from the level's list and add its halves.
    // Halves born in this pass are left for the next call, and a Ref whose object is gone is
    // skipped.
    std::vector<Ref<CubeObject>> cubes = level->cubeObjects;
    for (auto& c : cubes)
        if (c) c->Hit(damage);
    std::vector<Ref<TurtleEnemy>> turtles = level->turtleEnemies;
    for (auto& t : turtles)
        if (t) t->Hit(damage);
}
}  // namespace

// A block counts itself plus two trees of the next smaller size: 1, then 1 + 2 * 1 = 3, 1 + 2 * 3
// = 7 and 1 + 2 * 7 = 15.
TEST(LevelProgress, EveryBlockCountsItsWholeSplitTree) {
    EXPECT_EQ(Level::ProgressOf(CubeType::Small), 1);
    EXPECT_EQ(Level::ProgressOf(CubeType::Medium), 3);
    EXPECT_EQ(Level::ProgressOf(CubeType::Large), 7);
    EXPECT_EQ(Level::ProgressOf(CubeType::Extra), 15);
    EXPECT_EQ(Level::ProgressOf(CubeType::None), 1);  // never splits: it is its own tree
}

TEST_F(GameplayTest, LargeBlockAndTwoTurtlesAreWonAfterNineDestructions) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Large, 1, 0, 8)};
    d.turtles = {{1, Vector3(-2, 0, 10), 0}, {1, Vector3(2, 0, 10), 0}};
    Level* level = Start(d);
    EXPECT_EQ(level->totalProgress, 9);
    std::vector<float> reported;
    level->OnProgressChange.Subscribe([&](float p) { reported.push_back(p); });

    for (int round = 0; round < 10 && !player->HasResult(); ++round) {
        HitEverything(level, 1);
        engine.RunSeconds(0.4);  // the halves finish sliding in
    }
    engine.RunSeconds(1);
    EXPECT_TRUE(player->HasResult());
    EXPECT_TRUE(player->Won());
    EXPECT_EQ(level->CurrentProgress(), 9);
    ASSERT_EQ(reported.size(), 9u);
    EXPECT_FLOAT_EQ(reported.back(), 1.0f);

    int spawnedMedium = 0, spawnedSmall = 0, destroyed = 0;
    for (const Json& e : Events("block_spawned")) (e["type"] == "Medium" ? spawnedMedium : spawnedSmall) += 1;
    destroyed = Count("block_destroyed");
    EXPECT_EQ(spawnedMedium, 2);
    EXPECT_EQ(spawnedSmall, 4);
    EXPECT_EQ(destroyed, 7);
    EXPECT_EQ(Count("turtle_destroyed"), 2);
    auto results = Events("result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["win"], true);
    // Play is metered from the first shot: without one there was no play to count.
    EXPECT_EQ(results[0]["allocs_in_play"], 0);
    EXPECT_EQ(results[0]["max_draw_calls"], 0);
    // The result follows the last destruction by half a second.
    EXPECT_NEAR(T(results[0]) - T(Events("progress").back()), 0.5, 1.0 / 60 + 1e-6);
}

TEST_F(GameplayTest, SplitHalvesSlideApartUntouchableThenLieStill) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Medium, 1, 0, 8)};
    Level* level = Start(d);
    level->cubeObjects[0]->Hit(1);
    engine.Step();
    ASSERT_EQ(level->cubeObjects.size(), 2u);
    CubeObject* a = level->cubeObjects[0].Get();
    CubeObject* b = level->cubeObjects[1].Get();
    EXPECT_FALSE(a->GetRigidbody()->DetectCollisions());
    EXPECT_TRUE(a->GetRigidbody()->IsKinematic());
    engine.RunSeconds(0.35);
    EXPECT_TRUE(a->GetRigidbody()->DetectCollisions());
    EXPECT_FALSE(a->GetRigidbody()->IsKinematic());
    // In the open they part along the block's x axis, with a clear gap between their numbers.
    float gap = std::fabs(a->GetTransform()->Position().x - b->GetTransform()->Position().x);
    float width = a->GetTransform()->LossyScale().x;
    EXPECT_NEAR(gap, 1.3f * width, 0.05f);
    EXPECT_NEAR(a->GetTransform()->Position().z, b->GetTransform()->Position().z, 1e-3f);
    EXPECT_EQ(a->currenHealth, a->health);
}

// Split halves used to slide 0.51 of their width each way whatever stood there: into the
// neighbours, into a wall, and so close to each other that their numbers read as one ("22").
TEST_F(GameplayTest, SplitHalvesTakeFreePlacesClearOfEachOtherNeighboursAndWalls) {
    struct Case {
        const char* what;
        std::vector<LevelBlock> blocks;
    };
    const Case cases[] = {
        {"between two close blocks",
         {Block(CubeType::Medium, 1, 0, 8), Block(CubeType::Small, 5, -1.1f, 8), Block(CubeType::Small, 5, 1.1f, 8)}},
        {"against the left wall", {Block(CubeType::Medium, 1, -3.85f, 8)}},
        {"in a row of three",
         {Block(CubeType::Large, 1, 0, 8), Block(CubeType::Medium, 5, -1.45f, 8), Block(CubeType::Medium, 5, 1.45f, 8),
          Block(CubeType::Small, 5, 0, 9.2f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelData d = Arena();
        d.blocks = c.blocks;
        Level* level = Start(d);
        CubeObject* parent = level->cubeObjects[0].Get();
        parent->Hit(1);
        engine.RunSeconds(0.5);
        ASSERT_EQ(level->cubeObjects.size(), c.blocks.size() + 1);
        struct Square {
            Vector3 center;
            float half;
        };
        std::vector<Square> squares;
        for (const Ref<CubeObject>& cube : level->cubeObjects)
            squares.push_back({cube->GetTransform()->Position(), cube->GetTransform()->LossyScale().x * 0.5f});
        for (size_t i = 0; i < squares.size(); ++i) {
            const Square& a = squares[i];
            for (size_t j = i + 1; j < squares.size(); ++j) {
                const Square& b = squares[j];
                float clear = std::max(std::fabs(a.center.x - b.center.x), std::fabs(a.center.z - b.center.z)) -
                              (a.half + b.half);
                EXPECT_GT(clear, 0.05f) << i << " and " << j;
            }
            // Inside the side walls (inner faces at x = ±4.5) and clear of the back wall.
            EXPECT_LT(std::fabs(a.center.x) + a.half, 4.5f) << i;
            EXPECT_LT(a.center.z + a.half, 14.0f) << i;
        }
        player->DestroyLevel();
        engine.Step();
    }
}

TEST_F(GameplayTest, TwoContactsInOneStepDestroyABlockOnce) {
    LevelData d = Arena();
    // The second block brings the total to 2, so counting the first one twice would show up as
    // full progress.
    d.blocks = {Block(CubeType::Small, 1, 0, 8), Block(CubeType::Small, 5, 3, 8)};
    Level* level = Start(d);
    CubeObject* cube = level->cubeObjects[0].Get();
    // No frame passes between the hits, so the block is still reachable for the second one and has
    // to ignore it.
    cube->Hit(1);
    cube->Hit(1);
    engine.Step();
    EXPECT_EQ(Count("block_destroyed"), 1);
    EXPECT_EQ(level->CurrentProgress(), 1);
    EXPECT_FALSE(player->HasResult());
}

TEST_F(GameplayTest, BlockShowsItsHealthAndShattersOnTheLastHit) {
    LevelData d = Arena();
    // The second block keeps the level from being won when the first breaks.
    d.blocks = {Block(CubeType::Small, 3, 0, 8), Block(CubeType::Small, 3, 3, 8)};
    Level* level = Start(d);
    CubeObject* cube = level->cubeObjects[0].Get();
    cube->Hit(1);
    EXPECT_EQ(cube->healthText->Text(), "2");
    engine.RunSeconds(0.3);
    cube->Hit(1);
    EXPECT_EQ(cube->healthText->Text(), "1");
    engine.RunSeconds(0.3);
    cube->Hit(1);
    // Marked for destruction within the call itself, before any frame is stepped.
    EXPECT_TRUE(cube->GetGameObject()->IsDestroying());
    EXPECT_EQ(level->CurrentProgress(), 1);
}

// A level's first destructions take pieces the level's creation made ready; a new level tops
// the pool up again after the old one took its pieces with it.
TEST_F(GameplayTest, TheFirstBlocksBrokenTakeFragmentsMadeWhenTheLevelWasCreated) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 1, 0, 8), Block(CubeType::Small, 1, 3, 8)};
    std::string name = RegisterLevelTemplate(d);
    // The second attempt creates its level straight over the first, without an explicit
    // DestroyLevel.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Level* level = player->CreateLevel(TemplateRef(name));
        ASSERT_NE(level, nullptr);
        engine.Step();
        EXPECT_EQ(FragmentPool::FreeCount(), FragmentPool::WarmFragments);
        // Otherwise the second attempt would also count the first one's slices, four instead of
        // two.
        trace.lines.clear();
        HitEverything(level, 1);
        engine.Step();
        const auto slices = Events("slice");
        ASSERT_EQ(slices.size(), 2u);
        const int pieces = slices[0]["fragments"].get<int>() + slices[1]["fragments"].get<int>();
        EXPECT_GT(pieces, 16);
        // The stock falls by exactly the pieces used; had some been made on the spot, it would
        // have fallen by less.
        EXPECT_EQ(FragmentPool::FreeCount(), FragmentPool::WarmFragments - pieces);
    }
}

TEST_F(GameplayTest, TurtleBarShowsTheShareOfHealthLeft) {
    LevelData d = Arena();
    d.turtles = {{4, Vector3(0, 0, 8), 0}};
    d.blocks = {Block(CubeType::Small, 3, 3, 8)};
    Level* level = Start(d);
    TurtleEnemy* turtle = level->turtleEnemies[0].Get();
    // Measured before the hit, so the check rests on the ratio 3 / 4 and not on the bar's size.
    float full = turtle->healthBar->Width();
    turtle->Hit(1);
    EXPECT_EQ(turtle->CurrentHealth(), 3);
    EXPECT_NEAR(turtle->healthBar->Width(), full * 0.75f, 1e-5f);
}

TEST_F(GameplayTest, LossShattersBlocksByDepthThenTurtlesThenReports) {
    LevelData d = Arena();
    // Depths 9, 3 and 6 are listed out of order, so shattering in list order would fail the checks
    // below.
    d.blocks = {Block(CubeType::Small, 5, 0, 9), Block(CubeType::Small, 5, 2, 3), Block(CubeType::Medium, 5, -2, 6)};
    d.turtles = {{3, Vector3(-3, 0, 11), 0}, {3, Vector3(3, 0, 1), 0}};
    Level* level = Start(d);
    // Copied before the loss, since the level may drop entries from its own lists as things
    // shatter.
    std::vector<Ref<CubeObject>> cubes = level->cubeObjects;
    std::vector<Ref<TurtleEnemy>> turtles = level->turtleEnemies;

    DeathLine::OnDeath.Raise();
    DeathLine::OnDeath.Raise();  // a second contact in the same frame changes nothing
    EXPECT_TRUE(level->isLevelLose);
    // Holds both in the frame where an object is marked for destruction and later, when its Ref
    // has become empty.
    auto gone = [](const auto& ref) { return !ref || ref->GetGameObject()->IsDestroying(); };
    // z 3 first, at once.
    EXPECT_TRUE(gone(cubes[1]));
    EXPECT_FALSE(gone(cubes[2]));
    // Each wait of 0.05 s lets exactly one more thing go: blocks at 0, 0.05 and 0.1 s, turtles at
    // 0.15 and 0.2 s.
    engine.RunSeconds(0.05);
    EXPECT_TRUE(gone(cubes[2]));  // z 6
    EXPECT_FALSE(gone(cubes[0]));
    engine.RunSeconds(0.05);
    EXPECT_TRUE(gone(cubes[0]));  // z 9
    EXPECT_FALSE(gone(turtles[0]));
    engine.RunSeconds(0.05);
    EXPECT_TRUE(gone(turtles[0]));  // turtles in list order, not by depth
    EXPECT_FALSE(gone(turtles[1]));
    engine.RunSeconds(0.05);
    EXPECT_TRUE(gone(turtles[1]));
    EXPECT_FALSE(player->HasResult());
    // This brings the clock to about 0.7 s and the next wait to 0.8 s, so the result must fall
    // between the two, roughly half a second after the shattering ends.
    engine.RunSeconds(0.05 + 0.45);
    EXPECT_FALSE(player->HasResult());
    engine.RunSeconds(0.1);
    EXPECT_TRUE(player->HasResult());
    EXPECT_FALSE(player->Won());
    EXPECT_EQ(Count("result"), 1);
    EXPECT_EQ(level->CurrentProgress(), 0);  // shattering by loss counts nothing
    EXPECT_EQ(Count("block_destroyed"), 0);
}

TEST_F(GameplayTest, ContentsReachingTheDeathLineLoseTheLevel) {
    LevelData d = Arena();
    d.speed = 3;
    // The block starts inside the pre-death zone, its centre 2.5 short of the death line's edge at
    // z -4.
    d.blocks = {Block(CubeType::Small, 50, -3.8f, -1.5f)};
    Level* level = Start(d);
    Fire(level, 95);
    engine.RunUntil([&] { return player->HasResult(); }, 30);
    // The wait above may simply time out; this is where that shows.
    ASSERT_TRUE(player->HasResult());
    EXPECT_FALSE(player->Won());
    EXPECT_GE(Count("death_line"), 1);
    (void)level;
}

TEST_F(GameplayTest, OneResultPerAttempt) {
    // Won first: a later death-line contact is ignored, reports and all.
    {
        LevelData d = Arena();
        d.blocks = {Block(CubeType::Small, 1, 0, 8)};
        Level* level = Start(d);
        // Breaking the sole block settles the win, though its report is still half a second away.
        // The death-line event is raised inside that gap, so the level has to refuse it before any
        // result exists.
        level->cubeObjects[0]->Hit(1);
        DeathLine::OnDeath.Raise();
        EXPECT_FALSE(level->isLevelLose);
        engine.RunSeconds(1);
        auto results = Events("result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["win"], true);
    }
    // Lost first: finishing the blocks during the loss wins nothing.
    {
        // Drops the first attempt's result, so the count below covers this attempt alone.
        trace.lines.clear();
        LevelData d = Arena();
        d.name = "Second";
        // Loss shatters the nearest block first, so the one at z 12 outlives the start of the loss
        // and is the one to hit.
        d.blocks = {Block(CubeType::Small, 1, 0, 8), Block(CubeType::Small, 1, 2, 12)};
        Level* level = Start(d);
        level->Lose();
        // The loss may already have shortened the list or emptied the entry, hence both checks.
        if (level->cubeObjects.size() > 1 && level->cubeObjects[1]) level->cubeObjects[1]->Hit(1);
        engine.RunSeconds(1.5);
        auto results = Events("result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["win"], false);
        // Drags after the result are ignored.
        int shots = Count("shot");
        Fire(level, 90);
        engine.RunSeconds(1);
        EXPECT_EQ(Count("shot"), shots);
    }
}

TEST_F(GameplayTest, ReleaseDuringABurstNeitherQueuesNorStartsAnother) {
    GameSettings* s = Settings();
    s->isEnableCannonRotate = true;  // input stays on during the burst
    LevelData d = Arena();
    // Tough and off to one side, so the level doesn't end while the burst is being watched.
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    Fire(level, 90);
    // Still inside the first burst when the second drag is made.
    engine.RunSeconds(0.4);
    Fire(level, 100);
    ASSERT_TRUE(RunUntilIdle(level));
    // Five shots are one full burst. A queued or restarted one would add more shots, and a queued
    // one would bring a second turn step.
    EXPECT_EQ(Count("shot"), 5);
    EXPECT_EQ(Count("turn_step"), 1);
}

// Aiming is off from the burst until the step ends; the rest of the interface (the pause
// button) answers all the while.
TEST_F(GameplayTest, AimingInputIsOffFromTheBurstUntilTheStepEnds) {
    GameObject* ui = GameObject::Create("UiManager");
    UiManager* manager = ui->AddComponent<UiManager>();
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    Fire(level, 90);
    EXPECT_FALSE(PlayInput::Enabled());
    EXPECT_TRUE(manager->IsInputEnabled());
    engine.RunSeconds(0.4);
    Fire(level, 100);  // blocked: never reaches the level
    engine.RunUntil([&] { return level->IsNeedTurn(); }, 30);
    EXPECT_FALSE(PlayInput::Enabled());
    ASSERT_TRUE(RunUntilIdle(level));
    EXPECT_TRUE(PlayInput::Enabled());
    EXPECT_EQ(Count("drag_begin"), 1);
    EXPECT_EQ(Count("shot"), 5);
}

TEST_F(GameplayTest, NonStopModeMovesAllTheTimeAndFiresWhileTheFingerIsDown) {
    LevelData d = Arena();
    d.isNonStop = true;
    d.speed = 0.5f;
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    float z0 = level->blocksTransform->Position().z;
    engine.RunSeconds(1);
    // Speed 0.5 for one second carries the blocks 0.5 towards the near end without a shot being
    // fired.
    EXPECT_NEAR(level->blocksTransform->Position().z, z0 - 0.5f, 0.02f);

    Hold(level, 90);
    // Just past the shot at 1.0 s and well short of the one due at 1.2 s, so the count is exact.
    engine.RunSeconds(1.05);
    auto shots = Events("shot");
    ASSERT_EQ(shots.size(), 6u);  // at 0, 0.2, ... 1.0
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(T(shots[i]) - T(shots[i - 1]), 0.2, 1.0 / 60 + 1e-6);
    EXPECT_EQ(level->CurrentCannonBallCount(), 5);  // counts are neither used nor changed
    finger.Release(Vector2(0, 0));
    engine.RunSeconds(1);
    EXPECT_EQ(Count("shot"), 6);
    // Read before the drag, to compare with the time of the shot it sets off.
    double again = Time::TimeSinceStart();
    Hold(level, 80);
    // No frame is stepped after Hold, so the shot has to be fired within the drag call itself.
    auto after = Events("shot");
    ASSERT_EQ(after.size(), 7u);  // a new drag fires at once
    EXPECT_NEAR(T(after.back()), again, 1e-4);
    EXPECT_EQ(Count("turn_step"), 0);
}

// In a non-stop level the balls never stop, so the combo used to grow for the whole level and its
// panel never hid. It now ends when the balls have touched nothing for a while, and turns into
// fire balls as after a burst.
TEST_F(GameplayTest, NonStopComboEndsWhenTheBallsFallQuiet) {
    Settings()->fireBallCost = 2;
    LevelData d = Arena();
    d.isNonStop = true;
    d.speed = 0.01f;
    d.blocks = {Block(CubeType::Small, 500, 0, 6)};
    Level* level = Start(d);
    std::vector<std::pair<int, int>> changes;
    level->OnScoreChange.Subscribe([&](int previous, int current) { changes.push_back({previous, current}); }, this);
    Hold(level, 90);
    engine.RunSeconds(1.5);
    finger.Release(Vector2(0, 0));
    ASSERT_GT(level->comboSystem->ComboValue(), 0);
    int combo = level->comboSystem->ComboValue();
    ASSERT_TRUE(engine.RunUntil([&] { return level->comboSystem->ComboValue() == 0; }, 10));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().second, 0);  // the panel hides on this
    auto ends = Events("combo_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_GE(ends[0]["combo"].get<int>(), combo);
    EXPECT_EQ(level->fireBallCount, ends[0]["combo"].get<int>() / 2);
    // The next press fires the fire balls first.
    Hold(level, 90);
    engine.Step();
    auto shots = Events("shot");
    EXPECT_EQ(shots.back()["kind"], "FireBall");
    finger.Release(Vector2(0, 0));
    level->OnScoreChange.Unsubscribe(this);
}

TEST_F(GameplayTest, DestroyedLevelTakesEveryBallAndLabelWithIt) {
    LevelData d = Arena();
    // The near block stands in the line of fire and breaks; the far one keeps the level from being
    // won.
    d.blocks = {Block(CubeType::Small, 1, 0, 2), Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    Fire(level, 90);
    engine.RunSeconds(0.5);  // balls in flight, one announcer shown
    std::vector<CannonBall*> balls;
    // Passing true takes in inactive objects as well, so balls that are merely switched off would
    // also be found.
    player->GetGameObject()->GetComponentsInChildren<CannonBall>(balls, true);
    // Without this, finding no balls after the level is gone would prove nothing.
    ASSERT_FALSE(balls.empty());
    player->DestroyLevel();
    // The search waits for this frame, in which the destroyed objects actually go.
    engine.Step();
    balls.clear();
    player->GetGameObject()->GetComponentsInChildren<CannonBall>(balls, true);
    EXPECT_TRUE(balls.empty());
    std::vector<UiAnnouncer*> labels;
    player->GetGameObject()->GetComponentsInChildren<UiAnnouncer>(labels, true);
    EXPECT_TRUE(labels.empty());
    // The next level starts clean: no old ball returns into it, no old event reaches it.
    trace.lines.clear();
    d.name = "Next";
    Level* next = Start(d);
    engine.RunSeconds(1);
    EXPECT_EQ(Count("ball_return"), 0);
    EXPECT_EQ(next->CurrentProgress(), 0);
}

TEST_F(GameplayTest, LevelWithNothingToWinReportsZeroProgressWithOneWarning) {
    LevelData d = Arena();
    Level* level = Start(d);
    EXPECT_EQ(level->totalProgress, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no blocks and no turtles"), 1);
    // Progress can't be -1, so reading 0 shows that the event came. It also rules out a plain 0 /
    // 0, whose NaN would not equal 0.
    float reported = -1;
    level->OnProgressChange.Subscribe([&](float p) { reported = p; });
    level->SetCurrentProgress(0);
    level->SetCurrentProgress(0);
    EXPECT_EQ(reported, 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "progress"), 0);  // warned once, at creation
    // The single warning also names the level.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Test"), 1);
}

TEST_F(GameplayTest, AmmoAddedDuringABurstGrowsOnlyLaterBursts) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    Fire(level, 90);
    // Raised after the release and before any further frame, while the burst is under way.
    CannonAmmo::OnAmmoAmount.Raise(Vector3(0, 0, 3));
    CannonAmmo::OnAmmoAmount.Raise(Vector3(0, 0, 4));
    ASSERT_TRUE(RunUntilIdle(level));
    // The burst keeps the five balls it started with; the two pickups show up afterwards as 5 + 2
    // = 7.
    EXPECT_EQ(Count("shot"), 5);
    EXPECT_EQ(level->CurrentCannonBallCount(), 7);
}

TEST_F(GameplayTest, WithoutACannonSkinTheLevelRunsButCannotFire) {
    // Replaced before Start, as the level looks for its cannon's skin while it is being created.
    ShopManager::SetInstanceForTests(std::make_unique<ShopManager>());  // a catalogue with no skins
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 1, 0, 8), Block(CubeType::Small, 1, 2, 8)};
    Level* level = Start(d);
    EXPECT_EQ(level->cannon.Get(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "No cannon skin"), 1);
    // The finger is driven by hand because Fire would fail on the missing cannon.
    finger.Press(Vector2(360, 300));
    finger.Move(Vector2(380, 400));
    finger.Release(Vector2(380, 400));
    engine.RunSeconds(2);
    EXPECT_EQ(Count("shot"), 0);
    // Still just the error from creation: dragging without a cannon adds none.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    level->cubeObjects[0]->Hit(1);  // the rest of the level still plays
    EXPECT_EQ(level->CurrentProgress(), 1);
}

// From the first shot on, the result reports what play cost: the heap allocations counted by
// the engine (the level's first destruction grows what later ones reuse) and the peak draw calls
// (none here: the fixture renders nothing).
TEST_F(GameplayTest, AShotLevelReportsItsAllocationsAndDrawCallsInPlay) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 1, 0, 8)};
    Level* level = Start(d);
    Fire(level, 90);
    ASSERT_TRUE(engine.RunUntil([this] { return player->HasResult(); }, 30));
    auto results = Events("result");
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].contains("allocs_in_play"));
    EXPECT_GE(results[0]["allocs_in_play"].get<long long>(), 0);
    EXPECT_EQ(results[0]["max_draw_calls"], 0);
}
